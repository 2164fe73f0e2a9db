#pragma once

#include "library/ServerData.h"

#include <stdexcept>
#include <string>

namespace ks {

// The catalogue text is not a catalogue: invalid JSON, nested deeper than
// JsonDepth::limit, not an object, or "packages" not an array.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the catalogue's JSON entry by entry as it is parsed, with no tree of
// the whole text. Members are matched by name in any order (the later of two
// equal ones counts); unknown members are ignored; an absent or null member
// leaves its field empty or 0. An entry that is not an object, or whose id, author, name,
// url or isTest has the wrong type, is left out with an error line naming it;
// the members nothing interprets (isfree, the package's id and name) are
// taken when they are texts and are otherwise left empty. A package that is
// not an object, or whose musics are not an array, reads as empty.
class ServerDataParser {
public:
    static ServerData parse(const std::string& text);
};

} // namespace ks

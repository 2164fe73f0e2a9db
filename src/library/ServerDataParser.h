#pragma once

#include "library/ServerData.h"

#include <stdexcept>
#include <string>

namespace ks {

// The catalogue text is not a catalogue: invalid JSON, or a member of the
// wrong type (the message names it, e.g. packages[0].musics[2].isTest).
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the catalogue's JSON. Members are matched by name in any order;
// unknown members are ignored; an absent or null member leaves its field
// empty or 0.
class ServerDataParser {
public:
    static ServerData parse(const std::string& text);
};

} // namespace ks

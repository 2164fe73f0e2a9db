#pragma once

#include "data/MusicData.h"
#include "library/LocalStore.h"

#include <string>
#include <string_view>

namespace ks {

// Adds a piece made from a learner's own file to the local store, beside the
// downloaded ones: a music file and a new progress file (progress 1) under an
// id of its own, so that the library lists it under "My musics".
class MidiFileImport {
public:
    // "my-", the file name's letters and digits in lower case, "-" and a
    // short hash of the piece: within the store's id limit whatever the
    // file is called.
    static std::string idFor(std::string_view filePath, const MusicData& music);
    // The title the piece is listed with: the file's name without its
    // extension, "_" read as a space.
    static std::string titleFor(std::string_view filePath);
    // Writes the piece into the store (its folder made when missing) under
    // idFor, or a variant of it that no stored piece has, and gives the id.
    // A failed write leaves nothing behind.
    static std::string store(const LocalStore& store, std::string_view filePath, MusicData music);
};

} // namespace ks

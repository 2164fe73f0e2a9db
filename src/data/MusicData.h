#pragma once

#include "data/NoteData.h"

#include <string>
#include <vector>

namespace ks {

// One piece. Only the notes are interpreted; the texts travel through files
// and uploads unchanged.
struct MusicData {
    std::string id;
    std::string author;
    std::string name;
    std::string isfree;
    std::vector<NoteData> notes; // a note's position here is its note number

    bool operator==(const MusicData&) const = default;
};

} // namespace ks

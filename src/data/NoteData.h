#pragma once

#include <cstdint>
#include <string>

namespace ks {

// One note of a piece. The field order is the member order of the music file.
struct NoteData {
    std::string name;   // empty: a silent note that keeps its timing
    float duration = 0; // seconds
    float time = 0;     // seconds from the start of the piece
    std::int32_t skip = 0;
    float velocity = 0;
    std::int32_t isBreak = 0;
    std::int32_t finger = 0;

    bool operator==(const NoteData&) const = default;
};

} // namespace ks

#pragma once

#include <cstdint>
#include <string>

namespace ks {

// The learner's progress in one piece, as kept in its progress file.
struct MusicMeta {
    std::string id;
    std::string author;
    std::string name;
    std::int32_t progress = 1;
    std::int32_t sliceId = 0;
    std::int32_t isDone = 0;

    bool operator==(const MusicMeta&) const = default;
};

} // namespace ks

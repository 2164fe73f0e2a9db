#pragma once

#include <cstdint>

namespace ks {

// The stretch of a piece to practise: notes startPos to endPos - 1.
struct LearningPart {
    LearningPart(std::int32_t startPos, std::int32_t endPos, std::int32_t sliceLenght)
        : startPos(startPos), endPos(endPos), sliceLenght(sliceLenght) {}

    std::int32_t startPos;
    std::int32_t endPos; // the progress the part was made for
    // Notes from startPos to the end of the slice, plus the overlap when
    // another slice follows.
    std::int32_t sliceLenght;

    bool operator==(const LearningPart&) const = default;
};

} // namespace ks

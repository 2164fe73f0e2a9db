#pragma once

#include <cstdint>

namespace ks {

// A jump still under way while the cut positions are found.
struct Skip {
    int noteIndex;         // the note that carries the skip
    std::int64_t skipLeft; // notes of the jump still ahead; 64 bits hold any skip + 1
};

} // namespace ks

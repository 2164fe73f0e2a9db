#pragma once

#include <chrono>

namespace ks {

// The calendar's time, in the journal's unit: seconds since 1970 (UTC).
inline double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace ks

#include "app/RealTimePacer.h"

#include <algorithm>
#include <thread>

namespace ks {

RealTimePacer::RealTimePacer(Engine& engine, double step) {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    // Each frame is due one step after the one before, so that the frames
    // keep to the clock however long each takes; one that is late starts at
    // once, and the next are due from it.
    hook_ = engine.addFrameStartHook([period, due = Clock::time_point()]() mutable {
        const auto now = Clock::now();
        due = std::max(due + period, now);
        std::this_thread::sleep_until(due);
    });
}

} // namespace ks

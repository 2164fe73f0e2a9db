#include "app/RealTimePacer.h"

#include <thread>

namespace ks {

RealTimePacer::RealTimePacer(Engine& engine, double step) {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    hook_ = engine.addFrameStartHook([period, last = Clock::time_point()]() mutable {
        std::this_thread::sleep_until(last + period);
        last = Clock::now();
    });
}

} // namespace ks

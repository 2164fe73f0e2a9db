/*
 * Limits uploads per address by keeping each one's latest upload times, oldest first. allow()
 * drops times a full window old, then refuses without recording if the limit is still reached.
 * forgetIdle() relies on allow() holding the mutex.
 */
#include "server/UploadRate.h"

namespace ks {

bool UploadRate::allow(const std::string& address, Clock::time_point now) {
    if (perMinute_ == 0) {
        return true;
    }
    const std::lock_guard lock(mutex_);
    forgetIdle(now);
    auto& times = recent_[address];
    while (!times.empty() && now - times.front() >= window) {
        times.pop_front();
    }
    if (times.size() >= perMinute_) {
        return false;
    }
    times.push_back(now);
    return true;
}

void UploadRate::forgetIdle(Clock::time_point now) {
    if (now - lastSweep_ < window) {
        return;
    }
    lastSweep_ = now;
    std::erase_if(recent_, [now](const auto& entry) {
        return entry.second.empty() || now - entry.second.back() >= window;
    });
}

} // namespace ks

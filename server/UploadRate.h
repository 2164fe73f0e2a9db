#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace ks {

// How many uploads each client address may make in a minute: a sliding
// window of the times of its latest ones. Safe from several threads; holds
// only the addresses of the last minute.
class UploadRate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes window{1};

    // 0: no limit.
    explicit UploadRate(std::size_t perMinute) : perMinute_(perMinute) {}

    // Counts an upload from address at now, or refuses it when the address
    // made its limit of uploads in the minute before.
    bool allow(const std::string& address, Clock::time_point now);

private:
    void forgetIdle(Clock::time_point now);

    std::size_t perMinute_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>> recent_;
    Clock::time_point lastSweep_{};
};

} // namespace ks

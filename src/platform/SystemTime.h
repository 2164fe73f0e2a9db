#pragma once

#include "platform/Time.h"

#include <chrono>

namespace ks {

// Wall-clock time for the app in a window.
class SystemTime final : public Time {
public:
    SystemTime();
    void advance() override;
    double deltaTime() const override { return delta_; }
    double time() const override { return frameTime_; }
    double realtimeSinceStartup() const override;

private:
    std::chrono::steady_clock::time_point startup_;
    double frameTime_ = 0.0;
    double delta_ = 0.0;
};

} // namespace ks

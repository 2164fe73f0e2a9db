#pragma once

#include "platform/Time.h"

#include <cstdint>

namespace ks {

// Deterministic time for headless runs and tests: every frame lasts one step,
// and real time is frame time.
class FixedStepTime final : public Time {
public:
    explicit FixedStepTime(double step = 1.0 / 60.0) : step_(step) {}
    void advance() override { ++frames_; }
    double deltaTime() const override { return frames_ == 0 ? 0.0 : step_; }
    double time() const override { return static_cast<double>(frames_) * step_; }
    double realtimeSinceStartup() const override { return time(); }
    double step() const { return step_; }

private:
    double step_;
    std::int64_t frames_ = 0;
};

} // namespace ks

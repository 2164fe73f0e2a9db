#pragma once

#include "platform/Engine.h"

#include <chrono>

namespace ks {

// Keeps a headless run's frames to real time, for output that plays in real
// time: a frame starts one step after the one before, or at once when the
// script kept it waiting longer (waiting for its next line, say).
class RealTimePacer {
public:
    RealTimePacer(Engine& engine, double step);

private:
    FrameHooks::Handle hook_;
};

} // namespace ks

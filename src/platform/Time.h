#pragma once

namespace ks {

// The engine's clocks. Frame time and real time run at the same rate.
class Time {
public:
    virtual ~Time() = default;
    // Moves on to the next frame.
    virtual void advance() = 0;
    // Duration of the last frame, in seconds.
    virtual double deltaTime() const = 0;
    // Time at the start of the current frame, in seconds since the engine started.
    virtual double time() const = 0;
    // Real time since the app started, in seconds (read now, not at frame start).
    virtual double realtimeSinceStartup() const = 0;
};

} // namespace ks

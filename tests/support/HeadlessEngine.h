#pragma once

#include "platform/Engine.h"
#include "platform/null/FixedStepTime.h"
#include "support/TempDir.h"

#include <functional>
#include <memory>

namespace ks::test {

// An engine on the headless back end with a fixed frame step and its own
// data directory, for driving screens frame by frame.
class HeadlessEngine {
public:
    explicit HeadlessEngine(double step = 0.1);

    Engine& engine() { return *engine_; }
    const std::string& dataDirectory() const { return dir_.path(); }

    // Builds a screen from the builder (at the end of one frame; awake runs).
    Object& build(const std::function<void(Object& root)>& builder);
    void frames(int count);
    // Runs frames until the engine time has grown by at least the seconds.
    void runFor(double seconds);
    double now() { return engine_->time().time(); }

private:
    TempDir dir_;
    std::unique_ptr<Engine> engine_;
};

} // namespace ks::test

/*
 * Steps an engine by hand over a fixed-step clock, so a test decides how many frames run.
 */
#include "support/HeadlessEngine.h"

#include "platform/sdl/TtfTextMetrics.h"

namespace ks::test {

HeadlessEngine::HeadlessEngine(double step)
    : engine_(std::make_unique<Engine>(std::make_unique<FixedStepTime>(step), dir_.path())) {
    engine_->setTextMetrics(std::make_shared<TtfTextMetrics>(KS_SOURCE_DIR "/assets"));
}

Object& HeadlessEngine::build(const std::function<void(Object& root)>& builder) {
    engine_->registerScreen("Test", builder);
    engine_->loadScreen("Test");
    engine_->step();
    return engine_->root();
}

void HeadlessEngine::frames(int count) {
    for (int i = 0; i < count; ++i) {
        engine_->step();
    }
}

void HeadlessEngine::runFor(double seconds) {
    // The nanosecond absorbs rounding: ten steps of 0.1 added up give 0.9999999999999999, and
    // without it runFor(1.0) could run an eleventh frame.
    const double end = now() + seconds - 1e-9;
    while (now() < end) {
        engine_->step();
    }
}

} // namespace ks::test

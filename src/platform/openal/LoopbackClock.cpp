#include "platform/openal/LoopbackClock.h"

#include <cmath>
#include <stdexcept>

namespace ks {

LoopbackClock::LoopbackClock(Engine& engine, std::unique_ptr<LoopbackAudioDevice> device,
                             Keep keep) {
    if (!device) {
        throw std::invalid_argument("a loopback clock needs a loopback device");
    }
    state_ = std::make_shared<State>();
    state_->device = std::move(device);
    state_->time = &engine.time();
    state_->keep = keep;
    engine.setAudio(state_->device);
    hook_ = engine.addFrameStartHook([state = state_] { state->renderToNow(); });
}

std::int64_t LoopbackClock::frameAt(double time) {
    return std::llround(time * LoopbackAudioDevice::sampleRate);
}

// Rendering up to the rounded frame of the current time keeps the mix in step
// with the clock however the frame durations round.
void LoopbackClock::State::renderToNow() {
    const std::int64_t target = frameAt(time->time());
    const std::int64_t count = target - renderedFrames;
    if (count <= 0) {
        return;
    }
    const std::vector<float> block = device->render(static_cast<int>(count));
    if (keep == Keep::Audio) {
        audio.insert(audio.end(), block.begin(), block.end());
    }
    renderedFrames = target;
}

} // namespace ks

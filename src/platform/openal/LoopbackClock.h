#pragma once

#include "platform/Engine.h"
#include "platform/openal/LoopbackAudioDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ks {

// Drives a loopback mix from the engine's clock: it becomes the engine's
// audio output, and at the start of every frame the mix is rendered up to
// that frame's time. A voice started during a frame is thus heard from that
// frame's time on, as on a sound card with no delay. The clock shares the
// device with the engine and renders it for as long as the clock lives,
// whatever later becomes of the engine's output (e.g. wrapped by a tracing
// output with Engine::wrapAudio).
class LoopbackClock {
public:
    enum class Keep { Nothing, Audio };

    LoopbackClock(Engine& engine, std::unique_ptr<LoopbackAudioDevice> device,
                  Keep keep = Keep::Audio);

    LoopbackAudioDevice& device() { return *state_->device; }
    // Everything rendered so far (with Keep::Audio): interleaved stereo at
    // LoopbackAudioDevice::sampleRate, starting at engine time 0.
    const std::vector<float>& audio() const { return state_->audio; }
    std::int64_t renderedFrames() const { return state_->renderedFrames; }
    // The audio frame that plays at an engine time.
    static std::int64_t frameAt(double time);

private:
    // Shared with the engine's frame-start hook.
    struct State {
        std::shared_ptr<LoopbackAudioDevice> device;
        const Time* time = nullptr;
        Keep keep = Keep::Audio;
        std::int64_t renderedFrames = 0;
        std::vector<float> audio;
        void renderToNow();
    };
    std::shared_ptr<State> state_;
    FrameHooks::Handle hook_;
};

} // namespace ks

#pragma once

#include "platform/openal/AudioMeasure.h"
#include "platform/openal/LoopbackClock.h"
#include "sound/Piano.h"
#include "support/HeadlessEngine.h"

#include <memory>
#include <vector>

namespace ks::test {

// A piano on the real OpenAL mix, rendered into memory as the engine runs at
// 60 frames a second.
class LoopbackPiano {
public:
    explicit LoopbackPiano(std::vector<std::shared_ptr<const AudioClip>> clips)
        : clock_(h_.engine(), std::make_unique<LoopbackAudioDevice>()) {
        h_.build([&](Object& root) {
            piano_ = &root.createChild("piano").addComponent<Piano>();
            piano_->notes = std::move(clips);
        });
    }

    Piano& piano() { return *piano_; }
    HeadlessEngine& engine() { return h_; }
    double now() { return h_.now(); }
    // The left channel of what has been rendered, from an engine time on.
    std::vector<float> left(double from, double seconds) const {
        return channelOf(clock_.audio(), LoopbackAudioDevice::channels, 0,
                         LoopbackClock::frameAt(from), LoopbackClock::frameAt(seconds));
    }

private:
    HeadlessEngine h_{1.0 / 60.0};
    LoopbackClock clock_;
    Piano* piano_ = nullptr;
};

} // namespace ks::test

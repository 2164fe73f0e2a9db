#pragma once

#include "platform/Audio.h"

#include <functional>
#include <memory>
#include <string>

namespace ks {

// Wraps another output and reports every play and stop of its voices, with
// the voice's label and its stored volume and pitch at that moment.
class TracingAudioDevice final : public AudioDevice {
public:
    using Listener =
        std::function<void(bool play, const std::string& label, float volume, float pitch)>;

    TracingAudioDevice(std::shared_ptr<AudioDevice> inner, Listener listener);

    std::unique_ptr<Voice> createVoice(std::string label) override;
    void frameStarted() override { inner_->frameStarted(); }
    AudioDevice& inner() { return *inner_; }

private:
    std::shared_ptr<AudioDevice> inner_;
    // Shared with the voices, which may outlive this device.
    std::shared_ptr<const Listener> listener_;
};

} // namespace ks

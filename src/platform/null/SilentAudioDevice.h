#pragma once

#include "platform/Audio.h"
#include "platform/Time.h"

namespace ks {

// An output without sound. Its voices keep every setting and play on the
// engine's clock: a voice plays for its clip's length divided by its pitch.
class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(const Time& time) : time_(time) {}

    std::unique_ptr<Voice> createVoice(std::string label) override;

private:
    const Time& time_;
};

} // namespace ks

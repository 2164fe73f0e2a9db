#pragma once

#include "platform/Audio.h"
#include "platform/Time.h"

#include <memory>
#include <string>

namespace ks {

// The window app's choice of sound output.
class SoundOutput {
public:
    // The sound card with a short mixing period, or, when none can be opened,
    // one error log line and an output without sound on the engine's clock.
    static std::unique_ptr<AudioDevice> soundCardOrSilence(const Time& time,
                                                           const std::string& deviceName = "");
};

} // namespace ks

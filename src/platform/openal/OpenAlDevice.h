#pragma once

#include "platform/Audio.h"
#include "platform/Time.h"
#include "platform/openal/OpenAlContext.h"

#include <memory>
#include <string>

namespace ks {

// The sound card through OpenAL, asked for a short update period so that a
// press is heard soon.
class OpenAlDevice final : public AudioDevice {
public:
    // Opens the named output ("" for the default one) and logs its period and
    // latency once. Throws when it cannot be opened.
    explicit OpenAlDevice(const std::string& deviceName = "");

    // The sound card, or, when none can be opened, one error log line and an
    // output without sound on the engine's clock.
    static std::unique_ptr<AudioDevice> openOrSilent(const Time& time,
                                                     const std::string& deviceName = "");

    std::unique_ptr<Voice> createVoice(std::string label) override;

private:
    void logTiming() const;

    std::shared_ptr<OpenAlContext> context_;
};

} // namespace ks

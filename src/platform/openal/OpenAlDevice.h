#pragma once

#include "platform/Audio.h"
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

    std::unique_ptr<Voice> createVoice(std::string label) override;

private:
    void logTiming() const;

    std::shared_ptr<OpenAlContext> context_;
};

} // namespace ks

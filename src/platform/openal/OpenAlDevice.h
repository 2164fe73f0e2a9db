#pragma once

#include "platform/Audio.h"
#include "platform/openal/OpenAlContext.h"

#include <memory>
#include <string>

namespace ks {

// The sound card through OpenAL. It can be asked for a short mixing period,
// so that a press is heard soon, and it rests (its mixer paused) while none
// of its voices sounds.
class OpenAlDevice final : public AudioDevice {
public:
    struct Options {
        // The output to open; "" for the default one.
        std::string deviceName;
        // Sample frames mixed at a time; 0 leaves OpenAL's own. OpenAL Soft
        // takes it only for the first device opened in the process, and not
        // when the user names a settings file of their own in ALSOFT_CONF.
        int periodFrames = 0;
    };

    // Opens the output and logs its period and latency once. Throws when it
    // cannot be opened.
    explicit OpenAlDevice(const Options& options);
    OpenAlDevice();

    std::unique_ptr<Voice> createVoice(std::string label) override;
    // Pauses the mixer when no voice plays; a voice that plays resumes it.
    void frameStarted() override;

private:
    void logTiming() const;

    std::shared_ptr<OpenAlContext> context_;
};

} // namespace ks

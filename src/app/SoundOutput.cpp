#include "app/SoundOutput.h"

#include "platform/Log.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/openal/OpenAlDevice.h"

namespace ks {

namespace {

// 5.8 ms at 44.1 kHz: a press is heard within a few milliseconds.
constexpr int periodFrames = 256;

} // namespace

std::unique_ptr<AudioDevice> SoundOutput::soundCardOrSilence(const Time& time,
                                                             const std::string& deviceName) {
    try {
        return std::make_unique<OpenAlDevice>(OpenAlDevice::Options{deviceName, periodFrames});
    } catch (const std::exception& error) {
        Log::error("Sound is off: ", error.what());
        return std::make_unique<SilentAudioDevice>(time);
    }
}

} // namespace ks

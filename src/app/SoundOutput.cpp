#include "app/SoundOutput.h"

#include "platform/Log.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/openal/OpenAlDevice.h"

namespace ks {

std::unique_ptr<AudioDevice> SoundOutput::soundCardOrSilence(const Time& time,
                                                             const std::string& deviceName) {
    try {
        return std::make_unique<OpenAlDevice>(deviceName);
    } catch (const std::exception& error) {
        Log::error("Sound is off: ", error.what());
        return std::make_unique<SilentAudioDevice>(time);
    }
}

} // namespace ks

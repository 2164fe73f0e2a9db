#include "platform/openal/OpenAlDevice.h"

#include "platform/Log.h"
#include "platform/openal/OpenAlVoice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <cmath>
#include <stdexcept>

namespace ks {

namespace {

// 200 updates a second: a 5 ms period. Some OpenAL versions keep their own
// period for sound cards; the log line tells which one is in use.
constexpr ALCint requestedRefresh = 200;

ALCdevice* openNamed(const std::string& deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        throw std::runtime_error(deviceName.empty()
                                     ? std::string("no sound device can be opened")
                                     : "the sound device '" + deviceName + "' cannot be opened");
    }
    return device;
}

const std::vector<ALCint> deviceAttributes = {
    ALC_REFRESH, requestedRefresh, ALC_MONO_SOURCES, 255, ALC_STEREO_SOURCES, 1, 0};

// Milliseconds to one decimal, for the log.
double roundedMilliseconds(double seconds) {
    return std::round(seconds * 10000.0) / 10.0;
}

} // namespace

OpenAlDevice::OpenAlDevice(const std::string& deviceName)
    : context_(std::make_shared<OpenAlContext>(openNamed(deviceName), deviceAttributes)) {
    logTiming();
}

std::unique_ptr<Voice> OpenAlDevice::createVoice(std::string /*label*/) {
    return std::make_unique<OpenAlVoice>(context_);
}

void OpenAlDevice::logTiming() const {
    ALCdevice* device = context_->device();
    ALCint frequency = 0;
    ALCint refresh = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
    const double period = refresh > 0 ? 1.0 / refresh : 0.0;
    std::string latency = "unknown";
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
        ALCint64SOFT nanoseconds = 0;
        alcGetInteger64vSOFT(device, ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
        latency = logText(roundedMilliseconds(static_cast<double>(nanoseconds) * 1e-9)) + " ms";
    }
    Log::info("Sound output '", alcGetString(device, ALC_DEVICE_SPECIFIER), "': ", frequency,
              " Hz, update period ", roundedMilliseconds(period), " ms, latency ", latency);
}

} // namespace ks

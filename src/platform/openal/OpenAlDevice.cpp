#include "platform/openal/OpenAlDevice.h"

#include "platform/Log.h"
#include "platform/openal/OpenAlVoice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ks {

namespace {

// OpenAL Soft (1.19 at least) ignores ALC_REFRESH for a sound card and takes
// the period from its settings files, which it reads once, at the first
// device open. For that open, unless the user has named a settings file of
// their own, a file holding the period is named to it in ALSOFT_CONF; the
// file and the variable end once the device is open.
class PeriodSettings {
public:
    explicit PeriodSettings(int periodFrames) {
        if (periodFrames <= 0 || std::getenv("ALSOFT_CONF")) {
            return;
        }
        std::string path =
            (std::filesystem::temp_directory_path() / "keysprout-alsoft-XXXXXX").string();
        const int fd = ::mkstemp(path.data());
        if (fd < 0) {
            return;
        }
        ::close(fd);
        path_ = std::move(path);
        std::ofstream(path_) << "[general]\nperiod_size = " << periodFrames << "\n";
        ::setenv("ALSOFT_CONF", path_.c_str(), 1);
    }
    PeriodSettings(const PeriodSettings&) = delete;
    PeriodSettings& operator=(const PeriodSettings&) = delete;
    ~PeriodSettings() {
        if (!path_.empty()) {
            ::unsetenv("ALSOFT_CONF");
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }

private:
    std::string path_;
};

ALCdevice* openDevice(const OpenAlDevice::Options& options) {
    const PeriodSettings settings(options.periodFrames);
    const std::string& name = options.deviceName;
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) {
        throw std::runtime_error(name.empty() ? std::string("no sound device can be opened")
                                              : "the sound device '" + name + "' cannot be opened");
    }
    return device;
}

const std::vector<ALCint> deviceAttributes = {ALC_MONO_SOURCES, 255, ALC_STEREO_SOURCES, 1, 0};

// Milliseconds to one decimal, for the log.
double roundedMilliseconds(double seconds) {
    return std::round(seconds * 10000.0) / 10.0;
}

} // namespace

OpenAlDevice::OpenAlDevice(const Options& options)
    : context_(std::make_shared<OpenAlContext>(openDevice(options), deviceAttributes)) {
    logTiming();
}

OpenAlDevice::OpenAlDevice() : OpenAlDevice(Options{}) {}

std::unique_ptr<Voice> OpenAlDevice::createVoice(std::string /*label*/) {
    return std::make_unique<OpenAlVoice>(context_);
}

void OpenAlDevice::frameStarted() {
    context_->pauseWhenIdle();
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

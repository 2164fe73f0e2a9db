/*
 * Renders the OpenAL mix into memory on request. The loopback device is opened and checked first,
 * then handed to a shared context that each voice also holds, so the context stays alive until the
 * last voice is gone. The mix moves forward only through render(), by the number of frames asked
 * for.
 */
#include "platform/openal/LoopbackAudioDevice.h"

#include "platform/openal/OpenAlVoice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <cmath>
#include <stdexcept>

namespace ks {

namespace {

ALCdevice* openLoopback() {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        throw std::runtime_error("OpenAL has no loopback rendering");
    }
    // The format asked about here must match the one in loopbackAttributes and the float pairs
    // that render() makes room for.
    if (!alcIsRenderFormatSupportedSOFT(device, LoopbackAudioDevice::sampleRate, ALC_STEREO_SOFT,
                                        ALC_FLOAT_SOFT)) {
        // No context owns the device yet, so it has to be closed before throwing.
        alcCloseDevice(device);
        throw std::runtime_error("OpenAL loopback cannot render stereo float samples");
    }
    return device;
}

// The limiter is off so that the rendered mix is the plain sum of the voices.
const std::vector<ALCint> loopbackAttributes = {ALC_FORMAT_CHANNELS_SOFT,
                                                ALC_STEREO_SOFT,
                                                ALC_FORMAT_TYPE_SOFT,
                                                ALC_FLOAT_SOFT,
                                                ALC_FREQUENCY,
                                                LoopbackAudioDevice::sampleRate,
                                                ALC_MONO_SOURCES,
                                                255,
                                                ALC_STEREO_SOURCES,
                                                1,
                                                ALC_HRTF_SOFT,
                                                ALC_FALSE,
                                                ALC_OUTPUT_LIMITER_SOFT,
                                                ALC_FALSE,
                                                0};

} // namespace

LoopbackAudioDevice::LoopbackAudioDevice()
    : context_(std::make_shared<OpenAlContext>(openLoopback(), loopbackAttributes)) {}

std::unique_ptr<Voice> LoopbackAudioDevice::createVoice(std::string /*label*/) {
    return std::make_unique<OpenAlVoice>(context_);
}

std::vector<float> LoopbackAudioDevice::render(int frameCount) {
    // A count of zero or less gives an empty block and leaves the mix where it was.
    if (frameCount <= 0) {
        return {};
    }
    // A frame is one left and one right sample: 735 frames need 1470 floats.
    std::vector<float> samples(static_cast<std::size_t>(frameCount) * channels);
    alcRenderSamplesSOFT(context_->device(), samples.data(), frameCount);
    return samples;
}

// Rounds to the nearest frame, so 1/60 s gives 735. Each call rounds on its own; many short calls
// can add up to a different length than one long call.
std::vector<float> LoopbackAudioDevice::renderSeconds(double seconds) {
    return render(static_cast<int>(std::lround(seconds * sampleRate)));
}

} // namespace ks

/*
 * Keeps one OpenAL device and context together with the sources and clip buffers made in it. AL
 * calls act on whichever context is current, so the methods that make them select this one first.
 * Buffers are found by clip address and watched through weak pointers: they don't keep a clip
 * alive, and are deleted at the first bufferFor() or bufferCount() after it ends.
 */
#include "platform/openal/OpenAlContext.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ks {

OpenAlContext::OpenAlContext(ALCdevice* device, const std::vector<ALCint>& attributes)
    : device_(device) {
    context_ = alcCreateContext(device_, attributes.data());
    if (!context_) {
        const ALCenum error = alcGetError(device_);
        // The destructor does not run when a constructor throws, so the device is closed here.
        alcCloseDevice(device_);
        throw std::runtime_error("OpenAL could not make a sound context (error " +
                                 std::to_string(error) + ")");
    }
    // The resampler search makes AL calls, which need a current context.
    makeCurrent();
    resampler_ = findSincResampler();
    canPause_ = alcIsExtensionPresent(device_, "ALC_SOFT_pause_device");
}

OpenAlContext::~OpenAlContext() {
    makeCurrent();
    for (const auto& [key, entry] : buffers_) {
        alDeleteBuffers(1, &entry.buffer);
    }
    // A context must not be current when it is destroyed, and it has to go before its device. The
    // buffers were deleted above while it was still current.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlContext::makeCurrent() const {
    if (alcGetCurrentContext() != context_) {
        alcMakeContextCurrent(context_);
    }
}

ALuint OpenAlContext::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    // Must come before the lookup: a new clip may lie at the address of one that has ended, and
    // would otherwise be given the old clip's samples.
    releaseEndedClips();
    if (auto found = buffers_.find(clip.get()); found != buffers_.end()) {
        return found->second.buffer;
    }
    makeCurrent();
    // Clears any earlier error, so that the check below reports only on this buffer.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(float)), clip->sampleRate);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        throw std::runtime_error("OpenAL could not hold the samples of clip '" + clip->name +
                                 "' (error " + std::to_string(error) + ")");
    }
    buffers_.emplace(clip.get(), ClipBuffer{clip, buffer});
    return buffer;
}

std::size_t OpenAlContext::bufferCount() {
    releaseEndedClips();
    return buffers_.size();
}

void OpenAlContext::releaseEndedClips() {
    makeCurrent();
    std::erase_if(buffers_, [](const auto& item) {
        if (!item.second.clip.expired()) {
            return false;
        }
        alDeleteBuffers(1, &item.second.buffer);
        return true;
    });
}

ALuint OpenAlContext::makeSource() {
    makeCurrent();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        throw std::runtime_error("OpenAL has no sound source left for another voice (error " +
                                 std::to_string(error) + ")");
    }
    sources_.push_back(source);
    return source;
}

void OpenAlContext::deleteSource(ALuint source) {
    makeCurrent();
    alSourceStop(source);
    alDeleteSources(1, &source);
    // Keeps anyVoicePlaying() from asking about a source that is gone.
    std::erase(sources_, source);
}

bool OpenAlContext::anyVoicePlaying() const {
    makeCurrent();
    return std::ranges::any_of(sources_, [](ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    });
}

// While paused no voice can be playing, as play() resumes first: the
// sources need no look then.
void OpenAlContext::pauseWhenIdle() {
    // Where the device cannot pause, paused_ stays false and resume() does nothing.
    if (canPause_ && !paused_ && !anyVoicePlaying()) {
        alcDevicePauseSOFT(device_);
        paused_ = true;
    }
}

void OpenAlContext::resume() {
    if (paused_) {
        alcDeviceResumeSOFT(device_);
        paused_ = false;
    }
}

ALint OpenAlContext::findSincResampler() {
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) {
        return -1;
    }
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i) {
        // The first name containing "Sinc" wins, and its index is what identifies the resampler:
        // for Linear, Cubic, BSinc the result would be 2.
        if (std::string_view(alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i)).find("Sinc") !=
            std::string_view::npos) {
            return i;
        }
    }
    return -1;
}

} // namespace ks

#pragma once

#include "platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <vector>

namespace ks {

// One OpenAL device with its context and the sample buffers of the clips its
// voices play: one buffer per clip, shared by every voice that plays it.
// Voices hold it shared, so it ends after the last of them.
class OpenAlContext {
public:
    // Takes over the open device; `attributes` end with a 0. Throws when no
    // context can be made (the device is closed then).
    OpenAlContext(ALCdevice* device, const std::vector<ALCint>& attributes);
    OpenAlContext(const OpenAlContext&) = delete;
    OpenAlContext& operator=(const OpenAlContext&) = delete;
    ~OpenAlContext();

    ALCdevice* device() const { return device_; }
    // Makes this the context that AL calls go to (several may exist at once).
    void makeCurrent() const;
    // The buffer holding the clip's samples, made on first use.
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip);
    // Buffers of clips that still exist.
    std::size_t bufferCount();
    // The resampler the voices use: the cheapest sinc one, or -1 for the default.
    ALint resampler() const { return resampler_; }

    // A new source for a voice, and its end; throws when none is left.
    ALuint makeSource();
    void deleteSource(ALuint source);
    // Stops the device's mixing (where OpenAL can) while no voice plays,
    // until resume(), which a voice calls before it plays.
    void pauseWhenIdle();
    void resume();

private:
    struct ClipBuffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer;
    };
    // A clip that has ended has no voice left that plays its buffer.
    void releaseEndedClips();
    bool anyVoicePlaying() const;
    static ALint findSincResampler();

    ALCdevice* device_;
    ALCcontext* context_ = nullptr;
    ALint resampler_ = -1;
    std::map<const AudioClip*, ClipBuffer> buffers_;
    std::vector<ALuint> sources_;
    bool canPause_ = false;
    bool paused_ = false;
};

} // namespace ks

#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ks {

// A recorded sound: mono samples in [-1, 1] at a sample rate. Immutable once
// loaded, and shared by every voice that plays it.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    double lengthSeconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

// One audio channel that plays a clip with a pitch (playback-rate factor) and
// a volume.
class Voice {
public:
    virtual ~Voice() = default;
    virtual void setClip(std::shared_ptr<const AudioClip> clip) = 0;
    virtual const std::shared_ptr<const AudioClip>& clip() const = 0;
    virtual void setPitch(float pitch) = 0;
    virtual float pitch() const = 0;
    // The stored volume is what the caller set; the sound uses it clamped to [0, 1].
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual bool isPlaying() const = 0;
    // Plays the clip from its start.
    virtual void play() = 0;
    virtual void stop() = 0;
};

// Makes voices on a sound output (a device, a loopback mix or silence).
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::unique_ptr<Voice> createVoice() = 0;
};

} // namespace ks

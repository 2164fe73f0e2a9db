#pragma once

#include <algorithm>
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
    // The stored pitch is what the caller set; the sound keeps it positive.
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
    // The label names what the voice is for (a note name); it lets a tracing
    // output report each play and stop.
    virtual std::unique_ptr<Voice> createVoice(std::string label) = 0;
    // Called by the engine at the start of every frame, after time advances
    // (e.g. to rest a sound card while nothing sounds).
    virtual void frameStarted() {}
};

// The volume that reaches the mix: a fade can take the stored volume below 0.
inline float audibleVolume(float volume) {
    return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

// The pitch that reaches the mix: a rate of 0 or less would never end the clip.
inline float audiblePitch(float pitch) {
    constexpr float minimumPitch = 1.0f / 1024.0f;
    return pitch > minimumPitch ? pitch : minimumPitch;
}

} // namespace ks

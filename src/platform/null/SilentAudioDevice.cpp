/*
 * Stands in for sound output by working out from the clock whether a voice would still be heard.
 * Voices refer to the device's Time object rather than own it, so it must outlive them.
 */
#include "platform/null/SilentAudioDevice.h"

#include <utility>

namespace ks {

namespace {

class SilentVoice final : public Voice {
public:
    explicit SilentVoice(const Time& time) : time_(time) {}

    void setClip(std::shared_ptr<const AudioClip> clip) override {
        stop();
        clip_ = std::move(clip);
    }
    const std::shared_ptr<const AudioClip>& clip() const override { return clip_; }
    void setPitch(float pitch) override { pitch_ = pitch; }
    float pitch() const override { return pitch_; }
    void setVolume(float volume) override { volume_ = volume; }
    float volume() const override { return volume_; }
    bool isPlaying() const override {
        const double played = (time_.time() - startedAt_) * audiblePitch(pitch_);
        // Nothing clears playing_ when a clip runs out; the elapsed time decides. A 2 s clip at an
        // audible pitch of 2 ends after 1 s. playing_ is tested first because it implies a clip.
        return playing_ && played < clip_->lengthSeconds();
    }
    void play() override {
        playing_ = clip_ != nullptr;
        startedAt_ = time_.time();
    }
    void stop() override { playing_ = false; }

private:
    const Time& time_;
    std::shared_ptr<const AudioClip> clip_;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    bool playing_ = false;
    double startedAt_ = 0.0;
};

} // namespace

std::unique_ptr<Voice> SilentAudioDevice::createVoice(std::string /*label*/) {
    return std::make_unique<SilentVoice>(time_);
}

} // namespace ks

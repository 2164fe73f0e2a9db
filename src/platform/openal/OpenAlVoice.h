#pragma once

#include "platform/Audio.h"
#include "platform/openal/OpenAlContext.h"

#include <memory>

namespace ks {

// A voice on one OpenAL source, playing its clip from the context's shared
// buffer.
class OpenAlVoice final : public Voice {
public:
    // Throws when the context has no source left.
    explicit OpenAlVoice(std::shared_ptr<OpenAlContext> context);
    OpenAlVoice(const OpenAlVoice&) = delete;
    OpenAlVoice& operator=(const OpenAlVoice&) = delete;
    ~OpenAlVoice() override;

    void setClip(std::shared_ptr<const AudioClip> clip) override;
    const std::shared_ptr<const AudioClip>& clip() const override { return clip_; }
    void setPitch(float pitch) override;
    float pitch() const override { return pitch_; }
    void setVolume(float volume) override;
    float volume() const override { return volume_; }
    bool isPlaying() const override;
    void play() override;
    void stop() override;

private:
    std::shared_ptr<OpenAlContext> context_;
    ALuint source_ = 0;
    std::shared_ptr<const AudioClip> clip_;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
};

} // namespace ks

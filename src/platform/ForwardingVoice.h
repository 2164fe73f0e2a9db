#pragma once

#include "platform/Audio.h"

#include <memory>
#include <utility>

namespace ks {

// A voice that hands every call to the voice it wraps: an output that wraps
// another (a trace, a gate) overrides only what it adds to.
class ForwardingVoice : public Voice {
public:
    explicit ForwardingVoice(std::unique_ptr<Voice> inner) : inner_(std::move(inner)) {}

    void setClip(std::shared_ptr<const AudioClip> clip) override {
        inner_->setClip(std::move(clip));
    }
    const std::shared_ptr<const AudioClip>& clip() const override { return inner_->clip(); }
    void setPitch(float pitch) override { inner_->setPitch(pitch); }
    float pitch() const override { return inner_->pitch(); }
    void setVolume(float volume) override { inner_->setVolume(volume); }
    float volume() const override { return inner_->volume(); }
    bool isPlaying() const override { return inner_->isPlaying(); }
    void play() override { inner_->play(); }
    void stop() override { inner_->stop(); }

private:
    std::unique_ptr<Voice> inner_;
};

} // namespace ks

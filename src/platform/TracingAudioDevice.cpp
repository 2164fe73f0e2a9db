#include "platform/TracingAudioDevice.h"

#include <stdexcept>
#include <utility>

namespace ks {

namespace {

class TracingVoice final : public Voice {
public:
    TracingVoice(std::unique_ptr<Voice> inner, std::string label,
                 std::shared_ptr<const TracingAudioDevice::Listener> listener)
        : inner_(std::move(inner)), label_(std::move(label)), listener_(std::move(listener)) {}

    void setClip(std::shared_ptr<const AudioClip> clip) override {
        inner_->setClip(std::move(clip));
    }
    const std::shared_ptr<const AudioClip>& clip() const override { return inner_->clip(); }
    void setPitch(float pitch) override { inner_->setPitch(pitch); }
    float pitch() const override { return inner_->pitch(); }
    void setVolume(float volume) override { inner_->setVolume(volume); }
    float volume() const override { return inner_->volume(); }
    bool isPlaying() const override { return inner_->isPlaying(); }
    void play() override {
        report(true);
        inner_->play();
    }
    void stop() override {
        report(false);
        inner_->stop();
    }

private:
    void report(bool play) const { (*listener_)(play, label_, volume(), pitch()); }

    std::unique_ptr<Voice> inner_;
    std::string label_;
    std::shared_ptr<const TracingAudioDevice::Listener> listener_;
};

} // namespace

TracingAudioDevice::TracingAudioDevice(std::shared_ptr<AudioDevice> inner, Listener listener)
    : inner_(std::move(inner)), listener_(std::make_shared<const Listener>(std::move(listener))) {
    if (!inner_ || !*listener_) {
        throw std::invalid_argument("a tracing audio output needs an output and a listener");
    }
}

std::unique_ptr<Voice> TracingAudioDevice::createVoice(std::string label) {
    auto inner = inner_->createVoice(label);
    return std::make_unique<TracingVoice>(std::move(inner), std::move(label), listener_);
}

} // namespace ks

/*
 * Puts a reporting voice around each voice the inner output creates. Play and stop go to the
 * listener first and then to the wrapped voice, so a listener that throws keeps the call from
 * reaching it.
 */
#include "platform/TracingAudioDevice.h"

#include "platform/ForwardingVoice.h"

#include <stdexcept>
#include <utility>

namespace ks {

namespace {

class TracingVoice final : public ForwardingVoice {
public:
    TracingVoice(std::unique_ptr<Voice> inner, std::string label,
                 std::shared_ptr<const TracingAudioDevice::Listener> listener)
        : ForwardingVoice(std::move(inner)), label_(std::move(label)),
          listener_(std::move(listener)) {}

    void play() override {
        report(true);
        ForwardingVoice::play();
    }
    void stop() override {
        report(false);
        ForwardingVoice::stop();
    }

private:
    void report(bool play) const { (*listener_)(play, label_, volume(), pitch()); }

    std::string label_;
    std::shared_ptr<const TracingAudioDevice::Listener> listener_;
};

} // namespace

TracingAudioDevice::TracingAudioDevice(std::shared_ptr<AudioDevice> inner, Listener listener)
    : inner_(std::move(inner)), listener_(std::make_shared<const Listener>(std::move(listener))) {
    // An empty std::function is refused here, since calling it later would throw
    // std::bad_function_call out of a voice's play or stop.
    if (!inner_ || !*listener_) {
        throw std::invalid_argument("a tracing audio output needs an output and a listener");
    }
}

std::unique_ptr<Voice> TracingAudioDevice::createVoice(std::string label) {
    // The inner voice gets a copy of the label, which must be made before the label is moved into
    // the wrapper.
    auto inner = inner_->createVoice(label);
    return std::make_unique<TracingVoice>(std::move(inner), std::move(label), listener_);
}

} // namespace ks

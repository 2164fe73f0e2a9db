/*
 * Puts a gate around each voice it creates: a play either notes the time under the voice's label
 * and sounds, or uses up a pending silence request and stops the voice instead. Gates and device
 * share one State, so requests also reach voices created earlier. A request must come after
 * frameStarted and before the play it mutes.
 */
#include "listen/SoundingNotes.h"

#include "platform/Engine.h"
#include "platform/ForwardingVoice.h"

namespace ks {

namespace {

class GatedVoice final : public ForwardingVoice {
public:
    GatedVoice(std::unique_ptr<Voice> inner, std::shared_ptr<SoundingNotes::State> state,
               std::string label)
        : ForwardingVoice(std::move(inner)), state_(std::move(state)), label_(std::move(label)) {}

    void play() override {
        const auto silence = state_->toSilence.find(label_);
        if (silence != state_->toSilence.end()) {
            // Erasing by iterator drops one request, so two requests for a note mute two plays.
            // struckAt stays untouched, so justStruck ignores a muted play.
            state_->toSilence.erase(silence);
            ForwardingVoice::stop();
            return;
        }
        state_->struckAt[label_] = state_->time.time();
        ForwardingVoice::play();
    }

private:
    std::shared_ptr<SoundingNotes::State> state_;
    std::string label_;
};

} // namespace

SoundingNotes::SoundingNotes(std::shared_ptr<AudioDevice> inner, const Time& time)
    : inner_(std::move(inner)), state_(std::make_shared<State>(time)) {}

SoundingNotes& SoundingNotes::install(Engine& engine) {
    SoundingNotes* installed = nullptr;
    engine.wrapAudio([&](std::shared_ptr<AudioDevice> output) {
        auto gate = std::make_shared<SoundingNotes>(std::move(output), engine.time());
        installed = gate.get();
        return gate;
    });
    // Needs wrapAudio to have run the callback by now.
    return *installed;
}

std::unique_ptr<Voice> SoundingNotes::createVoice(std::string label) {
    return std::make_unique<GatedVoice>(inner_->createVoice(label), state_, label);
}

void SoundingNotes::frameStarted() {
    state_->toSilence.clear();
    inner_->frameStarted();
}

bool SoundingNotes::justStruck(const std::string& note) const {
    const auto struck = state_->struckAt.find(note);
    return struck != state_->struckAt.end() && state_->time.time() - struck->second < echoSeconds;
}

void SoundingNotes::silenceNextPlay(const std::string& note) {
    state_->toSilence.insert(note);
}

} // namespace ks

/*
 * Turns notes heard by the microphone into presses on the on-screen piano. Switching on opens the
 * input and creates a listener, whose existence is the listening state; each frame releases the
 * previous presses, polls the listener and presses what is new. Notes the app itself sounded are
 * dropped, and a set onHeard callback takes the rest in place of the keys.
 */
#include "listen/MicrophoneKeyboard.h"

#include "keyboard/UIPiano.h"
#include "listen/Microphone.h"
#include "listen/MicrophoneListener.h"
#include "listen/SoundingNotes.h"
#include "platform/AudioInput.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"

#include <algorithm>
#include <cmath>

namespace ks {

MicrophoneKeyboard::MicrophoneKeyboard() = default;

MicrophoneKeyboard::~MicrophoneKeyboard() {
    stopListening();
}

std::string MicrophoneKeyboard::unavailableReason(const Microphone* microphone) {
    if (!microphone || !microphone->input) {
        return "this app cannot capture sound";
    }
    if (microphone->input->devices().empty()) {
        return "no microphone is connected";
    }
    return {};
}

// Asking for the state already held only refreshes the indicator. When the microphone cannot be
// opened, no listener exists and the indicator shows off.
void MicrophoneKeyboard::setListening(bool listen) {
    if (listen && !listener_) {
        this->listen();
    } else if (!listen && listener_) {
        stopListening();
    }
    showListening();
}

void MicrophoneKeyboard::showListening() {
    if (indicator) {
        indicator->setActive(listener_ != nullptr);
    }
}

void MicrophoneKeyboard::listen() {
    if (const std::string reason = unavailableReason(microphone); !reason.empty()) {
        Log::info("cannot listen to the piano: ", reason);
        return;
    }
    AudioInput& input = *microphone->input;
    if (!input.open("", MicrophoneListener::sampleRate)) {
        return;
    }
    listener_ = std::make_unique<MicrophoneListener>(input, microphone->pace);
    // What the worker hears is no input event: while listening, every frame looks.
    wantFrames(true);
    Log::info("listening to the piano");
}

void MicrophoneKeyboard::stopListening() {
    // Withdraws the frame request only if listen made one, since this also runs from the
    // destructor when nothing was listening.
    if (listener_) {
        wantFrames(false);
    }
    // The listener works on the input, so it goes before the input is closed.
    listener_.reset();
    if (microphone && microphone->input) {
        microphone->input->close();
    }
}

void MicrophoneKeyboard::update() {
    UIPiano& keyboard = required(piano, "piano");
    // A press lasts from one update to the next. Releasing comes before the listener check, so
    // notes still down when listening stopped are let go too, and before polling, so new presses
    // are not undone at once.
    for (const Pitch note : pressed_) {
        keyboard.unPressNote(note);
    }
    if (!pressed_.empty()) {
        markChanged();
    }
    pressed_.clear();
    if (!listener_) {
        return;
    }
    if (!microphone->input->isConnected()) {
        Log::info("the microphone has gone away");
        stopListening();
        showListening();
        // The listener is gone by now; going on would poll a null pointer.
        return;
    }
    for (const DetectedNote& note : listener_->poll()) {
        hear(note);
    }
    showLevel();
}

// The order of the checks matters: the app's own sound is dropped before onHeard can take it for
// the learner's note, and the silencing is asked for before the press that would play the note.
void MicrophoneKeyboard::hear(const DetectedNote& heard) {
    const auto note = Pitch::fromMidi(heard.midiNote);
    if (!note) {
        return;
    }
    const std::string name = note->nameText();
    SoundingNotes* ownSound = microphone->ownSound;
    if (ownSound && ownSound->justStruck(name)) {
        Log::info("microphone note ", name, " is the app's own sound, not a press");
        return;
    }
    if (onHeard) {
        onHeard(name);
        return;
    }
    if (ownSound) {
        ownSound->silenceNextPlay(name);
    }
    if (required(piano, "piano").pressNote(*note, heard.velocity)) {
        // Only presses the piano accepted are kept, so the next update releases nothing that was
        // refused.
        pressed_.push_back(*note);
        markChanged();
    } else {
        Log::info("microphone note ", name, " is not played: the keys are hidden or covered");
    }
}

float MicrophoneKeyboard::level() const {
    return listener_ ? microphone->input->level() : 0.0f;
}

double MicrophoneKeyboard::tuningCents() const {
    return listener_ ? listener_->tuningCents() : 0.0;
}

// Spreads -60 to 0 dB over 0 to 1: a level of 0.1 is -20 dB, so 40 / 60, about 0.67. The floor of
// 1e-6 keeps the logarithm finite at silence; its -120 dB clamps to 0.
float MicrophoneKeyboard::levelFill(float level) {
    const float db = 20.0f * std::log10(std::max(level, 1e-6f));
    return std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}

void MicrophoneKeyboard::showLevel() {
    if (!levelBar) {
        return;
    }
    const float fill = levelFill(microphone->input->level());
    // An unchanged width marks nothing as changed, though this runs every frame while listening.
    if (levelBar->rect.anchorMax.x != fill) {
        levelBar->rect.anchorMax.x = fill;
        markChanged();
    }
}

} // namespace ks

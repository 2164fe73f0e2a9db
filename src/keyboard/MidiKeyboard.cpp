/*
 * Turns one frame's MIDI events into presses and releases on the piano. The frame step walks the
 * events in the order received, resolves each note number to a pitch and hands it to the keyboard,
 * then sets the indicator from the device list. Two remembered values span frames: one limits the
 * out-of-range log line to a single time, the other holds the indicator state last set.
 */
#include "keyboard/MidiKeyboard.h"

#include "keyboard/UIPiano.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"

#include <algorithm>
#include <utility>

namespace ks {

std::optional<std::string> MidiKeyboard::noteName(int midiNote) {
    const auto note = Pitch::fromMidi(midiNote);
    return note ? std::optional<std::string>(note->nameText()) : std::nullopt;
}

std::optional<int> MidiKeyboard::midiNote(std::string_view noteName) {
    const auto note = Pitch::fromName(noteName);
    return note ? std::optional<int>(note->midiNote()) : std::nullopt;
}

float MidiKeyboard::velocity(int midiVelocity) {
    return static_cast<float>(std::clamp(midiVelocity, 1, 127)) / 127.0f;
}

void MidiKeyboard::update() {
    if (!engine().hasMidi()) {
        return;
    }
    const Midi& midi = engine().midi();
    for (const MidiEvent& event : midi.events()) {
        if (event.kind == MidiEvent::Kind::NoteOn) {
            play(event.note, event.velocity);
        } else if (event.kind == MidiEvent::Kind::NoteOff) {
            play(event.note, std::nullopt);
        }
    }
    showConnected(!midi.devices().empty());
}

// A velocity presses the key, none releases it.
void MidiKeyboard::play(int midiNote, std::optional<int> midiVelocity) {
    const auto note = Pitch::fromMidi(midiNote);
    if (!note) {
        // The exchange sets the flag and returns its old value, so the line is logged for the
        // first out-of-range note and the rest are dropped silently.
        if (!std::exchange(reportedOutOfRange_, true)) {
            Log::info("MIDI note ", midiNote, " is outside C1-B6; such notes are ignored");
        }
        return;
    }
    UIPiano& keyboard = required(piano, "piano");
    if (!midiVelocity) {
        keyboard.unPressNote(*note);
    } else if (!keyboard.pressNote(*note, velocity(*midiVelocity))) {
        Log::info("MIDI note ", note->name(), " is not played: the keys are hidden or covered");
    }
}

void MidiKeyboard::showConnected(bool connected) {
    // The remembered state starts empty, which differs from both true and false, so the first call
    // with an indicator sets it either way.
    if (indicator && shownConnected_ != connected) {
        indicator->setActive(connected);
        shownConnected_ = connected;
    }
}

} // namespace ks

#include "keyboard/MidiKeyboard.h"

#include "data/KeyList.h"
#include "keyboard/UIPiano.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"

#include <algorithm>
#include <utility>

namespace ks {

std::optional<std::string> MidiKeyboard::noteName(int midiNote) {
    if (midiNote < lowestNote || midiNote > highestNote) {
        return std::nullopt;
    }
    return std::string(KeyList::keynames[static_cast<std::size_t>(midiNote - lowestNote)]);
}

std::optional<int> MidiKeyboard::midiNote(std::string_view noteName) {
    const int index = KeyList::findNoteIndex(noteName);
    if (index < 0) {
        return std::nullopt;
    }
    return lowestNote + index;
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
    const auto note = noteName(midiNote);
    if (!note) {
        if (!std::exchange(reportedOutOfRange_, true)) {
            Log::info("MIDI note ", midiNote, " is outside C1-B6; such notes are ignored");
        }
        return;
    }
    UIPiano& keyboard = required(piano, "piano");
    if (midiVelocity) {
        keyboard.pressNote(*note, velocity(*midiVelocity));
    } else {
        keyboard.unPressNote(*note);
    }
}

void MidiKeyboard::showConnected(bool connected) {
    if (indicator && shownConnected_ != connected) {
        indicator->setActive(connected);
        shownConnected_ = connected;
    }
}

} // namespace ks

#pragma once

#include "data/KeyList.h"
#include "data/Pitch.h"
#include "platform/Component.h"

#include <optional>
#include <string>
#include <string_view>

namespace ks {

class UIPiano;

// Plays the on-screen keyboard from MIDI keyboards: a note on presses the key
// of that note and a note off releases it, through the keyboard's own press
// path, so the lesson judges, lights and sounds them as taps; every note of
// C1..B6 plays, also one whose key is not on screen. Shows its
// indicator while a MIDI keyboard is connected. Reads the engine's MIDI
// input once a frame; without one it does nothing.
class MidiKeyboard : public Component {
public:
    static constexpr int lowestNote = KeyList::firstMidiNote;
    static constexpr int highestNote = KeyList::lastMidiNote;

    UIPiano* piano = nullptr;
    // May be null.
    Object* indicator = nullptr;

    void update() override;

    // The app's name of a MIDI note number; none outside C1..B6.
    static std::optional<std::string> noteName(int midiNote);
    // The MIDI note number of an app note name; none for a name not in the table.
    static std::optional<int> midiNote(std::string_view noteName);
    // The piano's velocity for a MIDI velocity: v / 127, so 127 is a tap's
    // full volume; out-of-range values are clamped to 1..127.
    static float velocity(int midiVelocity);

private:
    void play(int midiNote, std::optional<int> velocity);
    void showConnected(bool connected);

    bool reportedOutOfRange_ = false;
    std::optional<bool> shownConnected_;
};

} // namespace ks

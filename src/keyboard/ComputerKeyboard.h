#pragma once

#include "data/Pitch.h"
#include "platform/Component.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ks {

class UIPiano;

// Plays the on-screen keyboard from the computer keyboard, through the
// keyboard's own press path: the home row "a s d f g h j k l ; '" are white
// keys from a C, the row above "w e t y u o p ]" the black keys between them,
// and "c" / "v" shift it all an octave down / up. Several keys may be held at
// once. "z" and "x" are left to the piano's own test keys.
class ComputerKeyboard : public Component {
public:
    static constexpr const char* octaveDownKey = "c";
    static constexpr const char* octaveUpKey = "v";
    // The octaves of the note-name table that "a" may play the C of.
    static constexpr int lowestOctave = 1;
    static constexpr int highestOctave = 6;

    UIPiano* piano = nullptr;
    // The octave whose C "a" plays: 4 is middle C.
    int octave = 4;

    void update() override;

    // Semitones above "a"'s C that a key plays; none for any other key.
    static std::optional<int> semitoneOf(std::string_view key);
    // The note a key plays with "a" on the C of the octave; none for other
    // keys and past the end of the note-name table.
    static std::optional<Pitch> noteOf(std::string_view key, int octave);

private:
    void shiftOctave();
    void press(const std::string& key);
    void release(const std::string& key);
    // The note each held key pressed: a shift of octave while it is held
    // still releases the note it pressed.
    std::map<std::string, Pitch> held_;
};

} // namespace ks

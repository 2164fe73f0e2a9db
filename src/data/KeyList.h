#pragma once

#include <array>
#include <string_view>

namespace ks {

// The note names of the six octaves the app plays, in pitch order. A name's
// position in the table is its number of semitones above "C1"; pitch
// arithmetic everywhere works on that position.
class KeyList {
public:
    static constexpr int noteCount = 72;
    // The MIDI note numbers of the table's first and last names: middle C
    // (60) is "C4", so "C1" is 24 and "B6" 95.
    static constexpr int firstMidiNote = 24;
    static constexpr int lastMidiNote = firstMidiNote + noteCount - 1;

    // Constant-initialised, so it is ready before any other static needs it.
    static constexpr std::array<std::string_view, noteCount> keynames = {
        "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A1", "A#1", "B1",
        "C2", "C#2", "D2", "D#2", "E2", "F2", "F#2", "G2", "G#2", "A2", "A#2", "B2",
        "C3", "C#3", "D3", "D#3", "E3", "F3", "F#3", "G3", "G#3", "A3", "A#3", "B3",
        "C4", "C#4", "D4", "D#4", "E4", "F4", "F#4", "G4", "G#4", "A4", "A#4", "B4",
        "C5", "C#5", "D5", "D#5", "E5", "F5", "F#5", "G5", "G#5", "A5", "A#5", "B5",
        "C6", "C#6", "D6", "D#6", "E6", "F6", "F#6", "G6", "G#6", "A6", "A#6", "B6",
    };

    // Index of the entry equal to the name (exact, case-sensitive), or -1.
    static int findNoteIndex(std::string_view note);
};

} // namespace ks

#pragma once

#include "data/NoteData.h"
#include "keyboard/UIPiano.h"

#include <array>
#include <vector>

namespace ks {

// Fits the on-screen keyboard to a piece: checks the notes, finds the lowest
// and highest, and shows a range of white keys that holds them and is at
// least as wide as whole 22 mm steps fit across the physical screen.
class MusicAnalyser {
public:
    static constexpr std::array<int, 12> whiteKeyIds = UIPiano::whiteKeyPlaces;

    // {lowest, highest} note index; each problem found is an error line. An
    // empty list gives {1000, -10}; a name outside the table makes lowest -1.
    std::array<int, 2> validateMusicAndGetMinMaxNotes(const std::vector<NoteData>& notes) const;

    // White keys counted from "C1" = 0; a black key gives its left neighbour,
    // or its right one when roundToUp. Throws for a negative note index.
    static int getWhiteKeyNumber(int key, bool roundToUp);

    // Sets the keyboard's first octave, width and offset for the range. A
    // widening that would pass "C1" or "B6" stops there (one info line).
    // Throws, before changing anything, for a range that is not two note
    // indexes of the table in order (a piece without notes or with absent ones).
    void setPianoPos(UIPiano& uiPiano, const std::array<int, 2>& minMaxNotes) const;

private:
    static float screenWidthInMM(const UIPiano& uiPiano);
};

} // namespace ks

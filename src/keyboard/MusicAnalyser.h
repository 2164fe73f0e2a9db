#pragma once

#include "data/MusicData.h"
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
    // The same without its log lines, for the keys a lesson follows note by note.
    static int whiteKeyOf(int key, bool roundToUp);

    // The white keys a fit shows, counted as getWhiteKeyNumber counts them.
    struct WhiteKeys {
        int minNote = 0;
        int maxNote = 0;
        int count() const { return maxNote - minNote + 1; }
        friend bool operator==(const WhiteKeys&, const WhiteKeys&) = default;
    };
    // The range setPianoPos shows for the notes, with its log lines; the
    // keyboard is left as it is. Throws as setPianoPos does.
    WhiteKeys fitRange(const UIPiano& uiPiano, const std::array<int, 2>& minMaxNotes) const;
    // Names the keys from the range's octave and fills the keyboard's area with its keys.
    static void showRange(UIPiano& uiPiano, const WhiteKeys& range);
    // How many white keys at least as wide as a fingertip (9 mm) fit across
    // the keyboard's area.
    static int touchKeyCount(const UIPiano& uiPiano);
    static constexpr float touchKeyWidthInMM = 9.0f;

    // Sets the keyboard's first octave, width and offset for the range. A
    // widening that would pass "C1" or "B6" stops there (one info line).
    // Throws, before changing anything, for a range that is not two note
    // indexes of the table in order (a piece without notes or with absent ones).
    void setPianoPos(UIPiano& uiPiano, const std::array<int, 2>& minMaxNotes) const;

    // Pre-fills skip counts where a passage repeats an earlier one: a note
    // whose three-note sequence was seen before gets one less than the longest
    // run of equal names shared with an earlier start of that sequence, a
    // first occurrence gets 0. The last three notes keep their skips.
    void findRepetitions(MusicData& musicData) const;

    // Identifies the names at i, i + 1 and i + 2 by their note indexes (low
    // 8 bits each, so every name outside the table counts as 255), shifted
    // up by 8, 16 and 24 bits. The third argument plays no part.
    static int calculateSequenceNum(const std::vector<NoteData>& notes, int i, int v);

    // Length of the run of equal names starting at pos2 and at pos1 (exact
    // text comparison), capped by the end of the list.
    static int findRepeatingNotesCount(const std::vector<NoteData>& notes, int pos2, int pos1);

private:
    static float screenWidthInMM(const UIPiano& uiPiano);
    static float dotsPerInch(const UIPiano& uiPiano);
};

} // namespace ks

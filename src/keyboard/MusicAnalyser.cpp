/*
 * Works out which white keys a piece needs and marks its repeated passages. Validation reduces the
 * notes to a lowest and highest index; fitting turns those into white-key numbers, widens them to
 * suit the physical screen and caps them to the table, and the result is then applied to the
 * keyboard as a first octave, an offset and a key count. Bad notes are just logged during
 * validation; it is fitting that throws on the resulting range. Marking repetitions is independent
 * of this and writes skip counts into the notes.
 */
#include "keyboard/MusicAnalyser.h"

#include "data/KeyList.h"
#include "keyboard/RepetitionFinder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ks {

namespace {

constexpr float whiteKeyStepInMM = 22.0f;
// White-key numbers of the note-name table's first and last keys, "C1" and "B6".
constexpr int firstWhiteKey = 0;
constexpr int lastWhiteKey = KeyList::noteCount / 12 * 7 - 1;

void checkFittable(const std::array<int, 2>& minMaxNotes) {
    const auto [lowest, highest] = minMaxNotes;
    // An empty piece arrives as {1000, -10} and fails the order test; an absent name arrives as a
    // lowest index of -1 and fails the first one.
    if (lowest < 0 || highest >= KeyList::noteCount || lowest > highest) {
        throw std::runtime_error("music cannot be fitted to the keyboard: lowest note index " +
                                 std::to_string(lowest) + ", highest " + std::to_string(highest) +
                                 " (no notes, or notes outside the note-name table)");
    }
}

// A widening past the table's ends would show keys that have no note; the
// range keeps to the table instead, its keys then coming out a little wider.
void capToTable(int& minNote, int& maxNote, int& noteCount) {
    if (minNote >= firstWhiteKey && maxNote <= lastWhiteKey) {
        return;
    }
    minNote = std::max(minNote, firstWhiteKey);
    maxNote = std::min(maxNote, lastWhiteKey);
    noteCount = maxNote - minNote + 1;
    Log::info("range capped to the note-name table: minNote=", minNote, " maxNote=", maxNote,
              " noteCount=", noteCount);
}

} // namespace

std::array<int, 2>
MusicAnalyser::validateMusicAndGetMinMaxNotes(const std::vector<NoteData>& notes) const {
    // Both start values lie outside the table on the wrong side, so the first note replaces them,
    // even one with index -1. With no notes their difference is negative and the size check below
    // stays quiet.
    int highest = -10;
    int lowest = 1000;
    int previousIndex = -1;
    float previousTime = -1.0f;
    for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
        const NoteData& note = notes[i];
        // The difference is signed, so a note earlier than its predecessor is reported too. The
        // previous time starts at -1 so that a first note at time 0 passes.
        if (note.time - previousTime < 0.0001f) {
            Log::error("Two notes press in same time. Note index: ", previousIndex, ". ",
                       previousTime, " - ", note.time);
        }
        previousTime = note.time;
        const int index = KeyList::findNoteIndex(note.name);
        if (index == -1) {
            Log::error("music contain absent notes '", note.name, "'");
        }
        if (index > highest) {
            highest = index;
        }
        if (index < lowest) {
            lowest = index;
        }
        previousIndex = i;
    }
    if (highest - lowest > 24) {
        Log::error("music contain too many keys");
    }
    return {lowest, highest};
}

int MusicAnalyser::getWhiteKeyNumber(int key, bool roundToUp) {
    if (key < 0) {
        throw std::invalid_argument("note index " + std::to_string(key) + " has no white key");
    }
    const int semitone = key % 12;
    Log::info("FIND white key for note ", key, "(", roundToUp, ") ", semitone, "  ",
              whiteKeyIds[semitone]);
    const int octaveStart = key / 12 * 7;
    const int result = whiteKeyOf(key, roundToUp);
    Log::info("white key for note ", key, "(", roundToUp, ") is ", result, "    ",
              static_cast<float>(octaveStart));
    return result;
}

int MusicAnalyser::whiteKeyOf(int key, bool roundToUp) {
    const int e = whiteKeyIds[key % 12];
    // A white key's entry is its place in the octave counted from 1; a black key's is its left
    // neighbour's place, negated. Index 13, the black key after the second C, has entry -1:
    // rounding down gives 7 + 1 - 1 = 7, rounding up 7 + 2 - 1 = 8. The key must not be negative,
    // as its remainder would index before the array.
    return key / 12 * 7 + (e >= 0 ? e : (roundToUp ? 1 : 0) - e) - 1;
}

float MusicAnalyser::dotsPerInch(const UIPiano& uiPiano) {
    const float dpi = uiPiano.engine().screen().dpi;
    return std::isfinite(dpi) && dpi > 0.0f ? dpi : ScreenMetrics::kFallbackDpi;
}

float MusicAnalyser::screenWidthInMM(const UIPiano& uiPiano) {
    const float dpi = uiPiano.engine().screen().dpi;
    // Reported here and not in dotsPerInch, so touchKeyCount uses the fallback without a log line.
    if (!(std::isfinite(dpi) && dpi > 0.0f)) {
        Log::error("the screen reports ", dpi, " dots per inch; fitting the keyboard with ",
                   ScreenMetrics::kFallbackDpi);
    }
    return static_cast<float>(uiPiano.engine().screen().widthPixels) * 25.4f / dotsPerInch(uiPiano);
}

int MusicAnalyser::touchKeyCount(const UIPiano& uiPiano) {
    const Object* area = uiPiano.object().parent();
    const float width = area ? area->rect.sizeDelta.x : 0.0f;
    // An area 1100 wide at 254 dots per inch is 110 mm, which holds 12 keys of 9 mm. Without a
    // parent the width is 0 and the result is still 1.
    return std::max(1, static_cast<int>(width * 25.4f / dotsPerInch(uiPiano) / touchKeyWidthInMM));
}

void MusicAnalyser::setPianoPos(UIPiano& uiPiano, const std::array<int, 2>& minMaxNotes) const {
    showRange(uiPiano, fitRange(uiPiano, minMaxNotes));
}

void MusicAnalyser::showRange(UIPiano& uiPiano, const WhiteKeys& range) {
    // Splits the first white key into octave and place within it: a range starting at 9 gives
    // octave 1 and offset 2.
    uiPiano.setFirstOctaveNum(range.minNote / 7);
    uiPiano.setWidth(range.count(), range.minNote % 7);
}

MusicAnalyser::WhiteKeys MusicAnalyser::fitRange(const UIPiano& uiPiano,
                                                 const std::array<int, 2>& minMaxNotes) const {
    checkFittable(minMaxNotes);
    const float widthInMM = screenWidthInMM(uiPiano);
    Log::info("screenWidthInMM=", widthInMM);
    // The low end rounds down and the high end up, so a black key at either end has both its white
    // neighbours in the range.
    int minNote = getWhiteKeyNumber(minMaxNotes[0], false);
    int maxNote = getWhiteKeyNumber(minMaxNotes[1], true);
    int noteCount = maxNote - minNote + 1;
    Log::info("   minNote=", minNote, " maxNote=", maxNote, " noteCount=", noteCount);
    // Widened by one white key on each side at a time, so it may pass the limit by one.
    const int limit = static_cast<int>(widthInMM / whiteKeyStepInMM);
    while (noteCount < limit) {
        --minNote;
        ++maxNote;
        noteCount += 2;
    }
    Log::info("after change  minNote=", minNote, " maxNote=", maxNote, " noteCount=", noteCount);
    // The widening ignores the table's ends, so the cap has to follow it. With a limit of 10, keys
    // 2 to 6 widen in three steps to -1 to 9, and are capped to 0 to 9, ten keys.
    capToTable(minNote, maxNote, noteCount);
    return {minNote, maxNote};
}

int MusicAnalyser::calculateSequenceNum(const std::vector<NoteData>& notes, int i, int /*v*/) {
    const auto noteIndex = [&](int k) { return KeyList::findNoteIndex(notes[i + k].name); };
    return RepetitionFinder::sequenceNumber(noteIndex(0), noteIndex(1), noteIndex(2));
}

int MusicAnalyser::findRepeatingNotesCount(const std::vector<NoteData>& notes, int pos2, int pos1) {
    const int size = static_cast<int>(notes.size());
    int count = 0;
    // Just pos2 is checked against the end, so pos1 must not be the larger of the two. The runs
    // may overlap.
    while (pos2 + count < size && notes[pos2 + count].name == notes[pos1 + count].name) {
        ++count;
    }
    return count;
}

void MusicAnalyser::findRepetitions(MusicData& musicData) const {
    const std::vector<int> skips = RepetitionFinder(musicData.notes).findSkips();
    // Bounded by the skips, which are three fewer than the notes, or none for a piece of three
    // notes or fewer.
    for (std::size_t p = 0; p < skips.size(); ++p) {
        musicData.notes[p].skip = skips[p];
    }
}

} // namespace ks

/*
 * Turns a song already split into tracks into one playable piece. importFile reads the file and
 * hands over to importSong, which takes one melody track, thins it to a line and refuses a line
 * that is too long. shiftFor then picks a single shift for the whole line, and the note loop
 * applies it, folding in whatever still lies outside the keyboard. Phrase starts are found on the
 * unshifted line and marked on the finished notes at the end. Every refusal here is a
 * MidiImportError whose text names the cause.
 */
#include "midifile/MidiImporter.h"

#include "data/KeyList.h"
#include "midifile/MelodyLine.h"
#include "midifile/MidiReader.h"
#include "midifile/PhraseBreaks.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace ks {

namespace {

constexpr int firstKey = KeyList::firstMidiNote;
constexpr int lastKey = KeyList::lastMidiNote;
constexpr int octave = 12;
constexpr float maxVelocity = 127;

bool fits(long long low, long long high) {
    return low >= firstKey && high <= lastKey;
}

// The fewest whole octaves that bring the lowest key into the keyboard, or
// else the highest; whether the rest fits then is the caller's check.
int octaveShift(int low, int high) {
    // Adding 11 before dividing rounds up to whole octaves: with C1 as key 24, a low of 20 gives
    // (4 + 11) / 12 = 1 octave, so 12. When both ends lie outside, only the low one counts, and
    // the caller's fits then fails.
    if (low < firstKey) {
        return (firstKey - low + octave - 1) / octave * octave;
    }
    if (high > lastKey) {
        return -((high - lastKey + octave - 1) / octave * octave);
    }
    return 0;
}

// The melody's body: its keys without the highest and the lowest tenth, so
// that one stray note does not move the whole piece.
std::pair<int, int> bodyRange(const std::vector<midi::MidiNote>& line) {
    std::vector<int> keys;
    keys.reserve(line.size());
    for (const midi::MidiNote& note : line) {
        keys.push_back(note.pitch);
    }
    std::sort(keys.begin(), keys.end());
    // Of 25 notes, 2 are dropped at each end, leaving keys[2] to keys[22]. Below ten notes nothing
    // is dropped. The line must hold at least one note.
    const std::size_t strays = keys.size() / 10;
    return {keys[strays], keys[keys.size() - 1 - strays]};
}

} // namespace

int MidiImporter::shiftFor(const std::vector<midi::MidiNote>& line,
                           const std::optional<int>& transpose) {
    const auto [low, high] = pitchRange(line);
    if (transpose) {
        const int shift = *transpose;
        // A given transposition may be any int, so the sum is made in long long, where it cannot
        // overflow. The full range is tested here, strays included.
        if (!fits(low + static_cast<long long>(shift), high + static_cast<long long>(shift))) {
            throw MidiImportError("The melody runs from " + MidiImporter::rangeText(low, high) +
                                  "; transposed by " + std::to_string(shift) +
                                  " semitones it leaves the keyboard's C1 to B6.");
        }
        return shift;
    }
    const auto [bodyLow, bodyHigh] = bodyRange(line);
    const int shift = octaveShift(bodyLow, bodyHigh);
    // Only the body has to fit; strays outside it are left to intoKeyboard. The message still
    // names the full range.
    if (!fits(bodyLow + shift, bodyHigh + shift)) {
        throw MidiImportError("The melody runs from " + MidiImporter::rangeText(low, high) +
                              " and does not fit the keyboard's C1 to B6 even when moved by "
                              "octaves; give a transposition in semitones or pick another track.");
    }
    return shift;
}

namespace {

// A stray note beyond the keyboard comes in by whole octaves.
int intoKeyboard(int key) {
    // Whole octaves keep the note's letter: key 100 becomes 88, an E either way.
    while (key < firstKey) {
        key += octave;
    }
    while (key > lastKey) {
        key -= octave;
    }
    return key;
}

} // namespace

MidiImporter::MidiImporter(Options options) : options_(std::move(options)) {}

std::string MidiImporter::keyName(int key) {
    static constexpr std::array<const char*, octave> letters = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                "F#", "G",  "G#", "A",  "A#", "B"};
    // Key 60 gives letter 0 and octave 60 / 12 - 1, so "C4". The key must not be negative, or the
    // index would be too.
    return letters[key % octave] + std::to_string(key / octave - 1);
}

std::string MidiImporter::rangeText(int low, int high) {
    return keyName(low) + " to " + keyName(high);
}

std::pair<int, int> MidiImporter::pitchRange(const std::vector<midi::MidiNote>& notes) {
    const auto [lowest, highest] = std::minmax_element(
        notes.begin(), notes.end(),
        [](const midi::MidiNote& a, const midi::MidiNote& b) { return a.pitch < b.pitch; });
    return {lowest->pitch, highest->pitch};
}

MusicData MidiImporter::importFile(const std::string& path) const {
    return importSong(midi::readSong(path));
}

MusicData MidiImporter::importSong(const midi::MidiSong& song) const {
    const midi::MidiTrack melody = midi::melodyTrack(song, options_.track, options_.channel);
    const std::vector<midi::MidiNote> line = midi::melodyLine(melody.notes);
    if (line.size() > maxNotes) {
        throw MidiImportError("The melody has " + std::to_string(line.size()) +
                              " notes, more than the " + std::to_string(maxNotes) +
                              " a lesson can hold; pick a shorter piece or another track.");
    }
    if (line.back().end - line.front().start > maxSeconds) {
        throw MidiImportError("The melody lasts more than 24 hours, longer than a lesson can "
                              "hold; the file's times may be damaged.");
    }
    const int shift = shiftFor(line, options_.transpose);
    const std::vector<std::size_t> breaks = midi::phraseStarts(line, song.pulsesPerBeat);

    // The piece starts with its first note, whatever silence leads into it.
    const double origin = line.front().start;
    MusicData music;
    music.notes.reserve(line.size());
    int strays = 0;
    for (const midi::MidiNote& source : line) {
        const int key = intoKeyboard(source.pitch + shift);
        // Adds one for each folded note; after a given transposition it stays 0.
        strays += key != source.pitch + shift;
        NoteData note;
        note.name = std::string(KeyList::keynames[key - firstKey]);
        note.duration = static_cast<float>(source.end - source.start);
        // Subtracted as doubles and only then narrowed, since floats near 86400 seconds lie 1/128
        // second apart.
        note.time = static_cast<float>(source.start - origin);
        note.velocity = static_cast<float>(source.velocity) / maxVelocity;
        music.notes.push_back(std::move(note));
    }
    if (strays > 0) {
        Log::info("MIDI import: ", strays,
                  " notes beyond the keyboard's C1 to B6 moved by octaves");
    }
    for (const std::size_t start : breaks) {
        // The indexes count notes of the line; they hold here because the loop adds exactly one
        // note per line note, in order. The first note is never among them.
        music.notes[start].isBreak = 1;
    }
    return music;
}

} // namespace ks

#pragma once

#include "data/MusicData.h"
#include "midifile/MidiSong.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ks {

// A MIDI file that cannot become a piece; the message says why in words a
// learner can act on.
class MidiImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How to import; declared outside the importer so that it is complete where
// the importer's constructor takes it by default.
struct MidiImportOptions {
    int track = -1; // the file's track number, from 1; -1: pick the track automatically
    std::optional<int> transpose; // semitones; nullopt: move by octaves automatically
    int channel = -1;             // of the track, its notes on this channel (0-15) only; -1: all
};

// Turns a standard MIDI file into a piece: one melody line, one note at a
// time, inside the keyboard's six octaves, cut into lesson slices at phrase
// starts. The texts of the piece (id, author, name, isfree) are left empty.
class MidiImporter {
public:
    using Options = MidiImportOptions;

    // A melody longer than this is refused: a lesson of it would take weeks,
    // and its files would weigh megabytes on a phone.
    static constexpr std::size_t maxNotes = 20000;
    // Nor one that lasts longer than this: a piece keeps its times in float
    // seconds, which part notes a chord's width apart only for a day and a half.
    static constexpr double maxSeconds = 24 * 60 * 60;

    explicit MidiImporter(Options options = {});

    // Reads a standard MIDI file into a piece; throws MidiImportError with a
    // message a learner can read (file unreadable, not MIDI, no notes, does not fit C1–B6, ...).
    MusicData importFile(const std::string& path) const;
    // The same from a file already read (see midi::readSong).
    MusicData importSong(const midi::MidiSong& song) const;

    // A MIDI key named the keyboard's way, also outside its six octaves ("C0", "G7").
    static std::string keyName(int key);
    // "C4 to G5".
    static std::string rangeText(int low, int high);
    // The lowest and the highest key of some notes (at least one).
    static std::pair<int, int> pitchRange(const std::vector<midi::MidiNote>& notes);
    // The semitones a melody line is moved by: the transposition given, or
    // with none the whole octaves that bring the body of the melody into the
    // keyboard. Throws MidiImportError when the line does not fit then.
    static int shiftFor(const std::vector<midi::MidiNote>& line,
                        const std::optional<int>& transpose);

private:
    Options options_;
};

} // namespace ks

/*
 * Checks the MIDI importer by building small files, importing them and comparing the names, times,
 * durations and breaks of the notes with expected values. Well-formed files come from
 * MidiFileWriter, while damaged or unusual ones are put together byte by byte with rawFile, chunk
 * and riff. An import through the fixture also goes through a save and a reload; importError
 * instead expects a refusal and hands back its message. Many tests run a table of cases, whose
 * label is printed with a failure. The last test calls the phrase finder directly, on notes whose
 * times it sets itself.
 */
#include "midifile/MidiImporter.h"
#include "midifile/PhraseBreaks.h"

#include "data/FileParser.h"
#include "data/KeyList.h"
#include "midifile/MidiFileWriter.h"
#include "platform/Files.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

using test::MidiFileWriter;
using Notes = std::vector<MidiFileWriter::Note>;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr int beat = 96; // pulses per beat of the written files

class MidiImporterTest : public ::testing::Test {
protected:
    // Writes the file, imports it and checks that the piece is one a lesson
    // can take: names of the table, one note at a time, and that it reads
    // back from its music file unchanged.
    MusicData import(MidiFileWriter& file, MidiImporter::Options options = {}) {
        const std::string midi = dir_.file("in.mid");
        file.save(midi);
        MusicData music = MidiImporter(options).importFile(midi);
        for (std::size_t i = 0; i < music.notes.size(); ++i) {
            EXPECT_NE(KeyList::findNoteIndex(music.notes[i].name), -1) << "note " << i;
            EXPECT_GT(music.notes[i].duration, 0) << "note " << i;
            if (i > 0) {
                // The gap must be above zero, so the notes stand in time order and no two of them
                // start together.
                EXPECT_GE(music.notes[i].time - music.notes[i - 1].time, 0.0001f) << "note " << i;
            }
        }
        const std::string msc = dir_.file("out.msc");
        FileParser::save(music, msc);
        EXPECT_EQ(FileParser::load(msc), music);
        return music;
    }

    // Returns the message of the refusal. If the file is imported after all, the failure is
    // recorded and an empty string returned, so the caller's own check still runs. An exception of
    // another type is not caught here and fails the test.
    std::string importError(const std::string& path, MidiImporter::Options options = {}) {
        try {
            MidiImporter(options).importFile(path);
        } catch (const MidiImportError& error) {
            return error.what();
        }
        ADD_FAILURE() << "imported " << path;
        return "";
    }

    std::string importError(MidiFileWriter& file, MidiImporter::Options options = {}) {
        // The same name as in import: a later case overwrites the file of the one before, so a
        // test can run many cases in one folder.
        const std::string midi = dir_.file("in.mid");
        file.save(midi);
        return importError(midi, options);
    }

    test::TempDir dir_;
};

std::vector<std::string> names(const MusicData& music) {
    std::vector<std::string> result;
    for (const NoteData& note : music.notes) {
        result.push_back(note.name);
    }
    return result;
}

// The indices of the notes that start a new slice. The piece's first note is not marked, so a
// piece that is not cut gives an empty list.
std::vector<int> breaks(const MusicData& music) {
    std::vector<int> result;
    for (std::size_t i = 0; i < music.notes.size(); ++i) {
        if (music.notes[i].isBreak) {
            result.push_back(static_cast<int>(i));
        }
    }
    return result;
}

// Quarter notes one after another from the first pulse.
Notes quarters(const std::vector<int>& pitches, int channel = 0) {
    Notes notes;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        // A note ends on the pulse where the next one starts: the second runs from 96 to 192 and
        // the third starts at 192. The line has neither rests nor overlaps, so it reaches the
        // importer as a plain melody.
        notes.push_back({pitches[i], static_cast<int>(i) * beat, beat, 100, channel});
    }
    return notes;
}

TEST_F(MidiImporterTest, TimesFollowTheTempoMapAndTheFirstNoteStartsThePiece) {
    MidiFileWriter file(beat);
    // A beat of leading silence, then 120 beats a minute, then 240 from pulse 3 * beat.
    file.tempo(0, 500000).tempo(3 * beat, 250000);
    file.track({{60, beat, beat, 127},
                {62, 2 * beat, beat, 64},
                {64, 3 * beat, beat},
                {65, 4 * beat, beat / 2}});
    const MusicData music = import(file);

    ASSERT_EQ(music.notes.size(), 4u);
    EXPECT_THAT(names(music), ElementsAreArray({"C4", "D4", "E4", "F4"}));
    // Counted from the first note, which starts at beat 1: D4 comes 0.5 s later and E4 at 1.0 s.
    // There the tempo doubles, so E4's beat lasts 0.25 s, F4 starts at 1.25 s and its half beat
    // lasts 0.125 s.
    const float times[] = {0, 0.5f, 1.0f, 1.25f};
    const float durations[] = {0.5f, 0.5f, 0.25f, 0.125f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(music.notes[i].time, times[i]) << i;
        EXPECT_FLOAT_EQ(music.notes[i].duration, durations[i]) << i;
        EXPECT_EQ(music.notes[i].skip, 0);
    }
    // Velocity is scaled by MIDI's highest value, 127, so 127 gives 1.0 and 64 gives about 0.504.
    EXPECT_FLOAT_EQ(music.notes[0].velocity, 1.0f);
    EXPECT_FLOAT_EQ(music.notes[1].velocity, 64 / 127.0f);
}

TEST_F(MidiImporterTest, PicksTheMelodyTrack) {
    const Notes bass = quarters({36, 38, 40, 41, 43, 45, 47, 48});
    const Notes melody = quarters({72, 74, 76, 77});
    const Notes fewHigh = quarters({84, 86});
    const Notes manyLow =
        quarters({36, 38, 40, 41, 43, 41, 40, 38, 36, 38, 40, 41, 43, 45, 47, 48, 47, 45, 43, 41});
    Notes chords;
    // Twelve chords of three notes, a third of a beat apart, fill the same four beats as the
    // melody: 36 notes against its 4. The remainder moves successive chords by 0, 2 and 4
    // semitones.
    for (int i = 0; i < 12; ++i) {
        for (const int pitch : {48, 52, 55}) {
            chords.push_back({pitch + (i % 3) * 2, i * beat / 3, beat / 3});
        }
    }
    const Notes melodyUnderChords = quarters({48, 50, 52, 53});
    Notes chordsAbove = chords;
    for (auto& note : chordsAbove) {
        note.pitch += 24;
    }
    // Channels count from 0 here, so 9 is General MIDI's percussion channel 10. These notes are
    // higher and more numerous than the bass's eight, so the case turns on the channel and not on
    // the texture.
    const Notes drums = quarters({80, 81, 82, 83, 84, 85, 86, 87, 88, 89}, 9);
    struct Case {
        const char* what;
        std::vector<Notes> tracks;
        int track;
        // The name of the piece's first note is enough to tell which track was taken, because the
        // tracks within a case start on different pitches. A new case must keep to that.
        const char* first;
    } cases[] = {
        {"the higher of two busy tracks", {bass, melody}, -1, "C5"},
        {"a track of a few notes beside a busy one is no melody", {manyLow, fewHigh}, -1, "C2"},
        {"a chord track of many times the melody's notes loses", {chords, melody}, -1, "C5"},
        {"a melody below the chords wins", {chordsAbove, melodyUnderChords}, -1, "C3"},
        {"drums are never the melody", {drums, bass}, -1, "C2"},
        {"drums in a melodic track are left out", {{drums[0], bass[0]}}, -1, "C2"},
        {"the requested track", {bass, melody}, 1, "C2"},
    };
    for (const Case& c : cases) {
        MidiFileWriter file(beat);
        for (const Notes& notes : c.tracks) {
            file.track(notes);
        }
        // A track of -1 leaves the choice to the importer. Given tracks count from 1, so the last
        // case's 1 is the bass, which the importer passes over when it chooses for itself in the
        // first case.
        const MusicData music = import(file, {c.track, std::nullopt});
        ASSERT_FALSE(music.notes.empty()) << c.what;
        EXPECT_EQ(music.notes[0].name, c.first) << c.what;
    }
}

// Two lines alike but for their range: by texture alone the lower, nearer a
// singer's range, is the melody; a name or an instrument says otherwise.
TEST_F(MidiImporterTest, TrackNamesAndInstrumentsTellTheMelody) {
    const Notes harmony = quarters({67, 69, 71, 72, 71, 69, 67});
    // Five semitones above the harmony note for note and in the same rhythm. A piece that starts
    // on G4 was therefore made from the harmony, one that starts on C5 from the melody.
    const Notes melody = quarters({72, 74, 76, 77, 76, 74, 72});
    struct Track {
        std::string name;
        // With -1 the writer adds no program change, and with an empty name no track name, so a
        // default Track gives the importer nothing but its notes to go by.
        int program = -1;
    };
    struct Case {
        const char* what;
        Track harmony;
        Track melody;
        const char* first;
    } cases[] = {
        {"the texture alone", {}, {}, "G4"},
        {"named melody and accompaniment", {"Accompaniment"}, {"Melody"}, "C5"},
        {"a melody's name alone", {"Strings"}, {"RH"}, "C5"},
        {"an accompaniment's name alone", {"Piano LH"}, {"Track 2"}, "C5"},
        {"names in any case, words within names", {"CHORDS 1"}, {"Lead-Vocals"}, "C5"},
        {"a short word only as a word of its own", {"Rhythm"}, {}, "G4"},
        {"a bass program", {"", 33}, {}, "C5"},
        {"a pad program", {"", 90}, {}, "C5"},
        {"another program", {"", 40}, {}, "G4"},
    };
    for (const Case& c : cases) {
        MidiFileWriter file(beat);
        file.track(harmony, c.harmony.name, c.harmony.program);
        file.track(melody, c.melody.name, c.melody.program);
        const MusicData music = import(file);
        ASSERT_FALSE(music.notes.empty()) << c.what;
        EXPECT_EQ(music.notes[0].name, c.first) << c.what;
    }
}

// A single-track file: each channel is a voice, and an accompaniment that
// fills the melody's rests stays out of it.
TEST_F(MidiImporterTest, AOneTrackFilesChannelsAreVoices) {
    Notes notes;
    const std::vector<int> tune = {72, 74, 76, 77, 76, 74, 72, 71};
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const int start = static_cast<int>(i) * beat;
        notes.push_back({tune[i], start, beat / 2, 100, 0});
        // The accompaniment sounds only in the half beats where the tune rests. The two never
        // overlap, so keeping one note at a time would let all 16 notes through; only telling the
        // channels apart leaves the tune's eight.
        notes.push_back({i % 2 ? 55 : 48, start + beat / 2, beat / 2, 70, 1});
    }
    for (const bool withTempoTrack : {false, true}) {
        MidiFileWriter file(beat);
        if (withTempoTrack) {
            // Called before any track exists, this makes one for the tempo alone. The notes then
            // become track 2, and the result must be the same as with a single track.
            file.tempo(0, 500000);
        }
        file.track(notes);
        EXPECT_THAT(names(import(file)),
                    ElementsAreArray({"C5", "D5", "E5", "F5", "E5", "D5", "C5", "B4"}))
            << (withTempoTrack ? "after a tempo track" : "format 0");
    }
}

// The import card's choice of one channel of a track: its notes alone,
// also where the finder takes another.
TEST_F(MidiImporterTest, AChannelOfATrackCanBeChosen) {
    Notes notes;
    for (int i = 0; i < 8; ++i) {
        notes.push_back({72 + i % 3, i * beat, beat / 2, 100, 0});
        notes.push_back({i % 2 ? 55 : 48, i * beat + beat / 2, beat / 2, 70, 3});
    }
    MidiFileWriter file(beat);
    file.track(notes);
    // The options are the track, the transposition and the channel. The track counts from 1 but
    // the channel from 0, so 3 means the channel the low notes were written with.
    EXPECT_THAT(names(import(file, {1, std::nullopt, 3})),
                ElementsAreArray({"C3", "G3", "C3", "G3", "C3", "G3", "C3", "G3"}));
    EXPECT_EQ(import(file, {1, std::nullopt, 0}).notes.size(), 8u);
    // The message counts channels from 1, as musicians do, so the option's 5 is reported as
    // channel 6.
    EXPECT_EQ(importError(file, {1, std::nullopt, 5}), "Track 1 holds no notes on channel 6.");
}

TEST_F(MidiImporterTest, KeepsOneNoteAtATime) {
    // The two cases with a lower note under a held G4 differ by texture. In a single line C4 cuts
    // G4 from two beats to one, 0.5 s, and then sounds for 1.0 s itself. Where chords occur, C4 is
    // dropped and G4 keeps its full 1.0 s. In the uneven chord the notes start 5 pulses apart,
    // about 26 ms, which still counts as together, and G4 keeps its own length.
    struct Case {
        const char* what;
        Notes notes;
        std::vector<std::string> names;
        std::vector<float> durations;
    } cases[] = {
        {"a chord gives its top note",
         {{60, 0, beat}, {64, 0, beat}, {67, 0, beat}, {62, beat, beat}},
         {"G4", "D4"},
         {0.5f, 0.5f}},
        {"a chord played a little unevenly", {{60, 0, beat}, {67, 5, beat}}, {"G4"}, {0.5f}},
        {"a higher note cuts the sounding one short",
         {{60, 0, 2 * beat}, {67, beat, beat}},
         {"C4", "G4"},
         {0.5f, 0.5f}},
        {"in a melodic line a lower note ends the sounding one",
         {{67, 0, 2 * beat}, {60, beat, 2 * beat}, {62, 3 * beat, beat}},
         {"G4", "C4", "D4"},
         {0.5f, 1.0f, 0.5f}},
        {"among chords a lower note under a sounding one is dropped",
         {{67, 0, 2 * beat},
          {64, 0, 2 * beat},
          {60, beat, 2 * beat},
          {65, 3 * beat, beat},
          {62, 3 * beat, beat}},
         {"G4", "F4"},
         {1.0f, 0.5f}},
        {"the same key struck again",
         {{60, 0, 2 * beat}, {60, beat, beat}},
         {"C4", "C4"},
         {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        MidiFileWriter file(beat);
        file.track(c.notes);
        const MusicData music = import(file);
        EXPECT_EQ(names(music), c.names) << c.what;
        std::vector<float> durations;
        for (const NoteData& note : music.notes) {
            durations.push_back(note.duration);
        }
        // Pointwise also fails when the two lists differ in length, so a note too many or too few
        // shows here as well.
        EXPECT_THAT(durations, testing::Pointwise(testing::FloatEq(), c.durations)) << c.what;
    }
}

TEST_F(MidiImporterTest, MovesThePieceIntoTheKeyboard) {
    // The keyboard runs from MIDI note 24, C1, to 95, B6. Notes 12 and 30 move up 12 to 24 and 42.
    // Notes 100 and 115 need 24 down, to 76 and 91, since 12 would leave 103. Notes 22 and 92 fit
    // by no octave, as 22 is too low and 92 + 12 = 104 too high, but 2 semitones make them 24 and
    // 94. In the last case only 96 moves, down to 84, and the tune stays.
    struct Case {
        const char* what;
        std::vector<int> pitches;
        std::optional<int> transpose;
        std::vector<std::string> names;
    } cases[] = {
        {"in range stays", {24, 95}, std::nullopt, {"C1", "B6"}},
        {"too low moves up an octave", {12, 30}, std::nullopt, {"C1", "F#2"}},
        {"too high moves down two octaves", {100, 115}, std::nullopt, {"E5", "G6"}},
        {"given semitones", {60, 64}, 3, {"D#4", "G4"}},
        {"semitones fit where octaves cannot", {22, 92}, 2, {"C1", "A#6"}},
        {"a stray note moves by octaves, not the tune",
         {60, 62, 64, 65, 67, 65, 64, 62, 60, 96, 64},
         std::nullopt,
         {"C4", "D4", "E4", "F4", "G4", "F4", "E4", "D4", "C4", "C6", "E4"}},
    };
    for (const Case& c : cases) {
        MidiFileWriter file(beat);
        file.track(quarters(c.pitches));
        EXPECT_EQ(names(import(file, {-1, c.transpose})), c.names) << c.what;
    }
}

TEST_F(MidiImporterTest, RefusesWhatCannotBecomeAPiece) {
    // The cases lie just past their limits. Notes 22 to 94 take 73 keys where the keyboard has 72,
    // and 95 moved up by 1 leaves it at the top. In the day-long case the second note starts after
    // 172800 beats of half a second, which is exactly 24 hours, and its own length takes the piece
    // over.
    struct Case {
        const char* what;
        std::vector<Notes> tracks; // a tempo event goes on the first track
        MidiImporter::Options options;
        const char* message;
    } cases[] = {
        {"no notes", {}, {}, "holds no notes"},
        {"drums only", {quarters({36, 38}, 9)}, {}, "holds no notes"},
        {"wider than six octaves", {quarters({22, 94})}, {}, "A#0 to A#6 and does not fit"},
        {"transposed out of the keyboard", {quarters({60, 95})}, {-1, 1}, "transposed by 1"},
        {"no such track", {quarters({60})}, {2, std::nullopt}, "no track 2"},
        {"a track without notes",
         {{}, quarters({60})},
         {1, std::nullopt},
         "Track 1 holds no notes"},
        {"a melody over the notes a lesson can hold",
         {quarters(std::vector<int>(MidiImporter::maxNotes + 1, 60))},
         {},
         "more than the 20000"},
        {"a melody over a day long",
         {{{60, 0, beat}, {62, 2 * 24 * 60 * 60 * beat, beat}}},
         {},
         "more than 24 hours"},
    };
    for (const Case& c : cases) {
        MidiFileWriter file(beat);
        for (const Notes& notes : c.tracks) {
            file.track(notes);
        }
        // This must come after the tracks. Called first, it would make a track of its own and
        // shift the numbers that the cases ask for. With no tracks at all it makes the only one,
        // which holds a tempo and no notes.
        file.tempo(0, 500000);
        EXPECT_THAT(importError(file, c.options), HasSubstr(c.message)) << c.what;
    }
}

// A file of one track holding the events, 96 pulses a beat unless the
// division's high byte says otherwise.
std::vector<std::uint8_t> rawFile(const std::vector<std::uint8_t>& events, std::uint8_t format = 1,
                                  std::uint8_t divisionHigh = 0) {
    // Later tests patch this header by position: byte 7 is the low byte of its length, byte 11
    // that of the track count, and bytes 12 and 13 are the division. The track's length is written
    // in its last byte only, so events may hold at most 255 bytes.
    std::vector<std::uint8_t> bytes = {'M',
                                       'T',
                                       'h',
                                       'd',
                                       0,
                                       0,
                                       0,
                                       6,
                                       0,
                                       format,
                                       0,
                                       1,
                                       divisionHigh,
                                       96,
                                       'M',
                                       'T',
                                       'r',
                                       'k',
                                       0,
                                       0,
                                       0,
                                       static_cast<std::uint8_t>(events.size())};
    bytes.insert(bytes.end(), events.begin(), events.end());
    return bytes;
}

// Takes the first list by value, so a shared constant such as oneNote stays as it is when
// something is joined to it.
std::vector<std::uint8_t> joined(std::vector<std::uint8_t> bytes,
                                 const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// A chunk of the tag holding the data; RIFF chunks count their length little-endian.
std::vector<std::uint8_t> chunk(const char* tag, const std::vector<std::uint8_t>& data,
                                bool littleEndian = false) {
    const auto size = static_cast<std::uint32_t>(data.size());
    std::vector<std::uint8_t> bytes(tag, tag + 4);
    for (int i = 0; i < 4; ++i) {
        // The product is worked out before the shift, and the cast keeps the lowest eight bits. A
        // size of 300, 0x12C, is written as 0, 0, 1, 0x2C, or as 0x2C, 1, 0, 0 when little-endian.
        bytes.push_back(static_cast<std::uint8_t>(size >> 8 * (littleEndian ? i : 3 - i)));
    }
    return joined(bytes, data);
}

std::vector<std::uint8_t> riff(const std::vector<std::uint8_t>& chunks) {
    // The form name RMID belongs to the data of the outer chunk, so its four bytes count in the
    // RIFF length.
    return chunk("RIFF", joined({'R', 'M', 'I', 'D'}, chunks), true);
}

const std::vector<std::uint8_t> endOfTrack = {0, 0xFF, 0x2F, 0};
// Events start with the pulses since the one before: note 60 goes on at once and off 96 pulses
// later. With no tempo event in the file, that is 0.5 s.
const std::vector<std::uint8_t> oneNote = {0, 0x90, 60, 100, 96, 0x80, 60, 0};
// Built from the two constants above, which must stay before it: globals of one source file are
// initialised in the order they are written.
const std::vector<std::uint8_t> wholeTrack = joined(oneNote, endOfTrack);

TEST_F(MidiImporterTest, RefusesFilesThatAreNotWholeMidiFiles) {
    MidiFileWriter file(beat);
    file.track(quarters({60, 62, 64, 65, 67, 69, 71, 72}));
    file.save(dir_.file("whole.mid"));
    std::vector<std::uint8_t> cut = Files::readBytes(dir_.file("whole.mid"));
    // The track's stated length stays as it was, so it now promises ten bytes more than the file
    // holds.
    cut.resize(cut.size() - 10);
    std::vector<std::uint8_t> shortHeader = rawFile(wholeTrack);
    // The length is lowered to match the two division bytes taken out below. The chunks still line
    // up, and the missing field is all that is wrong with the header.
    shortHeader[7] = 4;
    shortHeader.erase(shortHeader.begin() + 12, shortHeader.begin() + 14);
    constexpr const char* damaged = "damaged or incomplete";
    // A system-exclusive block ends running status, so the bytes 60, 0 after it have no event to
    // belong to. In the video case the division's high byte is a negative frame rate: 0xE6 is -26,
    // and 26 frames a second is not among the rates MIDI files allow.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"a file cut short", cut, damaged},
        {"a track whose last event is cut short", rawFile({0, 0x90, 60, 100, 96, 0x80, 60}),
         damaged},
        {"running status after a system-exclusive block",
         rawFile(joined({0, 0x90, 60, 100, 0, 0xF0, 1, 0xF7, 96, 60, 0}, endOfTrack)), damaged},
        {"a message of the wrong length",
         rawFile(joined({0, 0x90, 60, 96, 0x80, 60, 0}, endOfTrack)), damaged},
        {"a time signature cut short",
         rawFile(joined({0, 0xFF, 0x58, 2, 4, 2, 0, 0x90, 60, 100, 96, 0x80, 60, 0}, endOfTrack)),
         damaged},
        {"a header short of its fields", shortHeader, damaged},
        {"separate patterns", rawFile(wholeTrack, 2), "separate patterns (format 2)"},
        {"video frames at a rate that is none", rawFile(wholeTrack, 1, 0xE6), damaged},
        {"a RIFF file without its data", riff(chunk("INFO", {1, 2})), damaged},
        {"a RIFF file whose data is cut short",
         [] {
             std::vector<std::uint8_t> bytes = riff(chunk("data", rawFile(wholeTrack)));
             bytes.resize(bytes.size() - 3);
             return bytes;
         }(),
         damaged},
        {"a RIFF file of another kind", chunk("RIFF", joined({'W', 'A', 'V', 'E'}, {})),
         "not a MIDI file"},
        {"text", {'{', '"', 'n', '"', ':', '1', '}'}, "not a MIDI file"},
        {"two bytes", {'M', 'T'}, "not a MIDI file"},
    };
    for (const Case& c : cases) {
        Files::writeBytes(dir_.file("bad.mid"), c.bytes);
        EXPECT_THAT(importError(dir_.file("bad.mid")), HasSubstr(c.message)) << c.what;
    }
    // The file that was cut above is read whole here, so its refusal came from the cut and not
    // from its notes.
    EXPECT_EQ(MidiImporter().importFile(Files::join(dir_.path(), "whole.mid")).notes.size(), 8u);
    EXPECT_THAT(importError(dir_.file("missing.mid")), HasSubstr("cannot be read"));
}

// What other readers read, this one reads too: the damage that loses no note is mended.
TEST_F(MidiImporterTest, ReadsFilesThatCommonReadersRead) {
    // Half the length of the first track's note and an octave higher, so a duration of 0.25 s
    // shows that this track was read and chosen, although the header counts only one.
    const std::vector<std::uint8_t> secondTrack =
        chunk("MTrk", joined({0, 0x90, 72, 100, 48, 0x80, 72, 0}, endOfTrack));
    std::vector<std::uint8_t> moreTracks = rawFile(wholeTrack);
    moreTracks[11] = 2;
    std::vector<std::uint8_t> fewerTracks = joined(rawFile(wholeTrack), secondTrack);
    fewerTracks[11] = 1;
    const std::vector<std::uint8_t> empty = rawFile({});
    // The chunk's tag and length take 8 bytes and its fields 6, so the first 14 bytes are the
    // header without the empty track behind it.
    const std::vector<std::uint8_t> header(empty.begin(), empty.begin() + 14);
    // In the running status case, 60 with velocity 0 comes 96 pulses after its start and ends the
    // note at 0.5 s; 62 ends in the same way after 48 pulses, 0.25 s. The RIFF case has a zero
    // byte after its one-byte chunk because RIFF pads chunks to an even length without counting
    // the pad. In the video cases the 96 pulses are one frame: 1 / 25 = 0.04 s, and 1 / 29.97 =
    // 0.033367 s.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<float> durations; // of the notes imported
    } cases[] = {
        {"a whole file", rawFile(wholeTrack), {0.5f}},
        {"zero bytes after the last chunk", joined(rawFile(wholeTrack), {0, 0, 0}), {0.5f}},
        {"a chunk of another kind cut short at the end",
         joined(rawFile(wholeTrack), {'X', 'Y', 'Z', 'W', 0, 0, 1, 0, 5}),
         {0.5f}},
        {"an unknown chunk before the track",
         joined(joined(header, chunk("XFIH", {1, 2, 3})), chunk("MTrk", wholeTrack)),
         {0.5f}},
        {"a track without its end-of-track event", rawFile(oneNote), {0.5f}},
        {"running status carried past a text event",
         rawFile(joined({0, 0x90, 60,  100, 0,    0xFF, 0x01, 0,   96, 60, 0,
                         0, 62,   100, 0,   0xFF, 0x01, 1,    'p', 48, 62, 0},
                        endOfTrack)),
         {0.5f, 0.25f}},
        {"a header counting more tracks than the file holds", moreTracks, {0.5f}},
        {"a header counting fewer tracks than the file holds", fewerTracks, {0.25f}},
        {"RIFF-wrapped, after a chunk of an odd length",
         riff(joined(joined(chunk("INFO", {1}, true), {0}),
                     chunk("data", rawFile(wholeTrack), true))),
         {0.5f}},
        {"video frames: 25 a second of 96 pulses", rawFile(wholeTrack, 1, 0xE7), {0.04f}},
        {"video frames: 29.97 a second of 96 pulses", rawFile(wholeTrack, 1, 0xE3), {0.033367f}},
    };
    for (const Case& c : cases) {
        Files::writeBytes(dir_.file("lenient.mid"), c.bytes);
        std::vector<float> durations;
        // Caught for each case, so one refused file does not keep the others from being tried. Its
        // durations stay empty and fail the comparison below too.
        try {
            for (const NoteData& note : MidiImporter().importFile(dir_.file("lenient.mid")).notes) {
                durations.push_back(note.duration);
            }
        } catch (const MidiImportError& error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
        EXPECT_THAT(durations, testing::Pointwise(testing::FloatNear(1e-4f), c.durations))
            << c.what;
    }
}

// libsmf cannot read escaped bytes (0xF7 events): they are left out, and the
// notes after them keep their times.
TEST_F(MidiImporterTest, EscapedBytesAreLeftOutAndTheTimesKept) {
    Files::writeBytes(dir_.file("escaped.mid"),
                      rawFile(joined({0,    0xF7, 1,    0xF8, 0, 0x90, 60, 100, 48, 0x80, 60, 0, 48,
                                      0xF7, 2,    0xF3, 1,    0, 0x90, 62, 100, 96, 0x80, 62, 0},
                                     endOfTrack)));
    const MusicData music = MidiImporter().importFile(dir_.file("escaped.mid"));
    ASSERT_EQ(names(music), (std::vector<std::string>{"C4", "D4"}));
    // The second escape comes 48 pulses after C4's end at pulse 48, and D4 follows it at once, so
    // D4 starts at pulse 96, or 0.5 s. Leaving out the escape's waiting time along with its bytes
    // would put D4 at 0.25 s.
    EXPECT_FLOAT_EQ(music.notes[1].time, 0.5f);
    EXPECT_FLOAT_EQ(music.notes[1].duration, 0.5f);
}

TEST_F(MidiImporterTest, RefusesLargeFilesBeforeReadingThem) {
    const std::string path = dir_.file("large.mid");
    std::vector<std::uint8_t> bytes = rawFile(wholeTrack);
    // One byte over the limit is refused, while exactly 16 MB, tried below, is still read. The
    // added bytes are zeros after the last chunk, which the importer passes over, so the one note
    // remains.
    bytes.resize(16 * 1024 * 1024 + 1);
    Files::writeBytes(path, bytes);
    EXPECT_THAT(importError(path), HasSubstr("larger than 16 MB"));
    bytes.resize(16 * 1024 * 1024);
    Files::writeBytes(path, bytes);
    EXPECT_EQ(MidiImporter().importFile(path).notes.size(), 1u);
}

TEST_F(MidiImporterTest, StartsSlicesAtPhrases) {
    struct Span {
        int start;  // half beats
        int length; // half beats
    };
    // Each note one beat after the one before and as long, so no rest between them.
    const auto evenRun = [](int count) {
        std::vector<Span> spans;
        for (int i = 0; i < count; ++i) {
            spans.push_back({2 * i, 2});
        }
        return spans;
    };
    std::vector<Span> longNote = evenRun(20);
    // Note 11 lasts two beats instead of one, and the notes after it move back by a beat to make
    // room. Note 12 now starts at half beat 26, where note 11 ends, so the run still has no rest.
    longNote[11].length = 4;
    for (std::size_t i = 12; i < longNote.size(); ++i) {
        longNote[i].start += 2;
    }
    // The longest note comes just before a phrase's last note, which a half
    // beat's rest follows.
    std::vector<Span> shortRest = longNote;
    // Note 12 now ends at half beat 27 and note 13 starts at 28. The cut must come at 13, after
    // that rest, and not at 12, after the longest note.
    shortRest[12].length = 1;
    // In the first case the fourth note ends at half beat 8 and the next starts at 10, a whole
    // beat's rest, so note 4 starts a slice. Starting at 9 instead leaves half a beat, which is
    // too short in so few notes. The 25 even notes are cut at 8 and 16 but not at 24, so the last
    // slice has nine notes and none is left alone.
    struct Case {
        const char* what;
        std::vector<Span> spans;
        std::vector<int> breaks;
    } cases[] = {
        {"a rest of a beat after four notes",
         {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {10, 2}, {12, 2}},
         {4}},
        {"a rest shorter than a beat", {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {9, 2}, {11, 2}}, {}},
        {"a rest after fewer than four notes", {{0, 2}, {2, 2}, {4, 2}, {8, 2}, {10, 2}}, {}},
        {"an even run is cut every eight notes", evenRun(25), {8, 16}},
        {"a run is cut after its longest note", longNote, {12}},
        {"a run is cut after a short rest, not at its phrase's last note", shortRest, {13}},
    };
    for (const Case& c : cases) {
        Notes notes;
        for (const Span& span : c.spans) {
            // The pitches climb by semitones from 60 to 71 and start over, so neighbouring notes
            // are never the same key. A half beat is 48 pulses, so odd starts divide without a
            // remainder.
            notes.push_back({60 + static_cast<int>(notes.size()) % 12, span.start * beat / 2,
                             span.length * beat / 2});
        }
        MidiFileWriter file(beat);
        file.track(notes);
        EXPECT_EQ(breaks(import(file)), c.breaks) << c.what;
    }
}

} // namespace
} // namespace ks

namespace ks::midi {
namespace {

// Seconds come through the tempo map with its rounding: gaps that differ by
// a nanosecond are equal, and the first of them is the cut.
TEST(PhraseBreaks, GapsEqualButForRoundingCutAtTheFirst) {
    std::vector<MidiNote> line;
    double start = 0;
    for (int i = 0; i < 17; ++i) {
        // Notes 10 and 13 start, and also last, a nanosecond longer than the others: note 10
        // starts 0.500000001 s after note 9, while note 11 starts 0.5 s after note 10.
        const double gap = i == 10 || i == 13 ? 0.5 + 1e-9 : 0.5;
        start += i ? gap : 0;
        line.push_back({60, 100, i * 48, i * 48 + 48, start, start + gap});
    }
    // Taken at face value, the nanosecond would make the gaps around notes 10 and 13 the longest
    // and draw the cut there. Treated as equal, they leave it at note 8, as in an even run.
    EXPECT_EQ(phraseStarts(line, 48), (std::vector<std::size_t>{8}));
}

} // namespace
} // namespace ks::midi

/*
 * Checks that the importer turns pulses into the right seconds when a file changes tempo. Each
 * test writes a MIDI file with MidiFileWriter, saves it in a temporary folder and reads it back
 * with midi::readSong. One test takes its expected times from libsmf, which loads the same saved
 * file separately; the other compares with times worked out by hand, for a track order in which
 * libsmf's own times would not serve.
 */
#include "midifile/MidiFileWriter.h"
#include "midifile/MidiReader.h"
#include "midifile/SmfHandle.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::MidiFileWriter;
using Notes = std::vector<MidiFileWriter::Note>;

constexpr int beat = 96;

// Notes of a varied rhythm (three lengths, rests, chords), with shifting pitches.
Notes melody(int count, int channel = 0) {
    Notes notes;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        const int length = beat / 2 * (1 + i % 3);
        notes.push_back({48 + (i * 7) % 30, at, length, 100, channel});
        // Every fifth note leaves the position where it is, so the next one starts with it as a
        // chord. The first starts are 0, 144 (48 plus a beat's rest), 240, 384, 432 and 432 again.
        at += i % 5 == 4 ? 0 : length + (i % 11 == 0 ? beat : 0);
    }
    return notes;
}

// The seconds libsmf gave each pulse of each track when it read the whole
// file and looked each event's tempo up on its own: the importer's times before.
std::vector<std::map<int, double>> secondsByLibsmf(const std::string& path) {
    const midi::Smf smf(smf_load(path.c_str()));
    std::vector<std::map<int, double>> tracks;
    // A failed load gives no tracks, which the caller notices as a wrong track count. libsmf
    // numbers tracks and events from 1, so track n ends up at index n - 1.
    for (int number = 1; smf && number <= smf->number_of_tracks; ++number) {
        smf_track_t* track = smf_get_track_by_number(smf.get(), number);
        std::map<int, double>& seconds = tracks.emplace_back();
        for (int i = 1; i <= track->number_of_events; ++i) {
            const smf_event_t* event = smf_track_get_event_by_number(track, i);
            // Several events can share a pulse; emplace keeps the first one's seconds and ignores
            // the rest.
            seconds.emplace(event->time_pulses, event->time_seconds);
        }
    }
    return tracks;
}

TEST(TempoMap, NoteTimesEqualLibsmfsOwnLookUpOfEachEvent) {
    struct Case {
        const char* what;
        void (*write)(MidiFileWriter&);
    } cases[] = {
        {"a tempo track before two tracks of notes, a change every beat",
         [](MidiFileWriter& file) {
             file.track({}).track(melody(400)).track(melody(300, 1));
             for (int i = 0; i < 500; ++i) {
                 file.tempo(i * beat, 300000 + (i * 7919) % 400000);
             }
         }},
        {"changes among the notes of one track, off the beat",
         [](MidiFileWriter& file) {
             file.track(melody(300));
             for (int i = 0; i < 200; ++i) {
                 // The shift is at most 78 pulses, less than a beat, so the changes stay in rising
                 // order.
                 file.tempo(i * beat + 13 * (i % 7), 250000 + (i * 104729) % 600000);
             }
         }},
        {"changes on the notes' own pulses, two on one pulse",
         [](MidiFileWriter& file) {
             file.track({}).track(melody(200));
             for (const MidiFileWriter::Note& note : melody(200)) {
                 file.tempo(note.start, 400000 + note.pitch * 1000);
             }
             file.tempo(5 * beat, 200000).tempo(5 * beat, 900000);
         }},
        {"time signatures between the changes",
         [](MidiFileWriter& file) {
             file.track({}).track(melody(300));
             for (int i = 0; i < 150; ++i) {
                 file.tempo(2 * i * beat, 350000 + (i * 31337) % 300000);
                 file.timeSignature(2 * i * beat + beat + i % 5);
             }
         }},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        MidiFileWriter file(beat);
        c.write(file);
        const std::string path = dir.file("tempi.mid");
        file.save(path);
        const std::vector<std::map<int, double>> expected = secondsByLibsmf(path);
        const midi::MidiSong song = midi::readSong(path);
        // Stops the test on a mismatch, since the look-up by track number below relies on both
        // lists covering the same tracks.
        ASSERT_EQ(song.tracks.size(), expected.size()) << c.what;
        std::size_t compared = 0;
        for (const midi::MidiTrack& track : song.tracks) {
            const std::map<int, double>& seconds = expected.at(track.number - 1);
            for (const midi::MidiNote& note : track.notes) {
                // The comparison is exact, with no tolerance for rounding. A pulse at which libsmf
                // saw no event makes at() throw and fails the test.
                EXPECT_EQ(note.start, seconds.at(note.startPulses)) << c.what;
                EXPECT_EQ(note.end, seconds.at(note.endPulses)) << c.what;
                ++compared;
            }
        }
        // Keeps a case from passing because no notes were read; the smallest melody has exactly
        // 200.
        EXPECT_GE(compared, 200u) << c.what;
    }
}

// libsmf applied a tempo only to the tracks read after it; a tempo holds for
// the whole file wherever it is written.
TEST(TempoMap, ATempoOnALaterTrackHoldsForTheTracksBeforeIt) {
    MidiFileWriter file(beat);
    file.track(melody(4)).track({}).tempo(2 * beat, 250000, 2);
    test::TempDir dir;
    const std::string path = dir.file("late.mid");
    file.save(path);
    const midi::MidiSong song = midi::readSong(path);
    // Two beats at 120 beats a minute make a second; 240 from there.
    const double starts[] = {0.0, 0.75, 1.125, 1.5};
    const std::vector<midi::MidiNote>& notes = song.tracks.at(0).notes;
    ASSERT_EQ(notes.size(), std::size(starts));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_DOUBLE_EQ(notes[i].start, starts[i]) << i;
    }
}

} // namespace
} // namespace ks

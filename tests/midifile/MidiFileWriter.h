#pragma once

#include "midifile/SmfHandle.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks::test {

// Writes small standard MIDI files through libsmf, for the importer's tests.
// Times are in pulses; the tempo is 120 beats a minute until a tempo event.
class MidiFileWriter {
public:
    struct Note {
        int pitch;
        int start;
        int length;
        int velocity = 100;
        int channel = 0;
    };

    explicit MidiFileWriter(int pulsesPerBeat = 96) : smf_(smf_new()) {
        if (smf_set_ppqn(smf_.get(), pulsesPerBeat) != 0) {
            throw std::runtime_error("libsmf refused the pulses per beat");
        }
    }

    // A new track holding the notes, with its name and the program of the
    // notes' channels when given; tracks are numbered from 1 in the order added.
    MidiFileWriter& track(const std::vector<Note>& notes, const std::string& name = "",
                          int program = -1) {
        smf_track_t* track = smf_track_new();
        smf_add_track(smf_.get(), track);
        if (!name.empty()) {
            std::vector<int> bytes = {0xFF, 0x03, static_cast<int>(name.size())};
            bytes.insert(bytes.end(), name.begin(), name.end());
            add(track, 0, bytes);
        }
        std::set<int> channels;
        for (const Note& note : notes) {
            channels.insert(note.channel);
        }
        for (const int channel : program >= 0 ? channels : std::set<int>{}) {
            add(track, 0, {0xC0 | channel, program});
        }
        for (const Note& note : notes) {
            add(track, note.start, {0x90 | note.channel, note.pitch, note.velocity});
            add(track, note.start + note.length, {0x80 | note.channel, note.pitch, 0});
        }
        return *this;
    }

    // A tempo change on the given track (the first, made when there is none yet).
    MidiFileWriter& tempo(int pulses, int microsecondsPerBeat, int trackNumber = 1) {
        add(metaTrack(trackNumber), pulses,
            {0xFF, 0x51, 0x03, (microsecondsPerBeat >> 16) & 0xFF,
             (microsecondsPerBeat >> 8) & 0xFF, microsecondsPerBeat & 0xFF});
        return *this;
    }

    // A time signature of four quarters on the first track.
    MidiFileWriter& timeSignature(int pulses) {
        add(metaTrack(1), pulses, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
        return *this;
    }

    void save(const std::string& path) {
        if (smf_save(smf_.get(), path.c_str()) != 0) {
            throw std::runtime_error("libsmf could not write " + path);
        }
    }

private:
    smf_track_t* metaTrack(int number) {
        if (number == 1 && smf_->number_of_tracks == 0) {
            smf_add_track(smf_.get(), smf_track_new());
        }
        smf_track_t* track = smf_get_track_by_number(smf_.get(), number);
        if (!track) {
            throw std::runtime_error("no track " + std::to_string(number) + " to write to");
        }
        return track;
    }

    static void add(smf_track_t* track, int pulses, const std::vector<int>& values) {
        std::vector<unsigned char> bytes(values.begin(), values.end());
        smf_event_t* event =
            smf_event_new_from_pointer(bytes.data(), static_cast<int>(bytes.size()));
        smf_track_add_event_pulses(track, event, pulses);
    }

    midi::Smf smf_;
};

} // namespace ks::test

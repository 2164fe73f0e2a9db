#pragma once

#include <map>
#include <string>
#include <vector>

namespace ks::midi {

// One sounded note: its MIDI key number (60 is middle C), its velocity
// (1-127), when it sounds, in pulses and, through the tempo map, seconds,
// and its channel (0-15).
struct MidiNote {
    int pitch = 0;
    int velocity = 0;
    int startPulses = 0;
    int endPulses = 0;
    double start = 0;
    double end = 0;
    int channel = 0;
};

// The notes of one track outside the drum channel, in the order they start.
struct MidiTrack {
    int number = 0; // from 1, as in the file
    std::vector<MidiNote> notes;
    std::string name;            // its first track name event, if any
    std::map<int, int> programs; // each channel's first program change (0-127)
    int channel = -1;            // a voice of the track's notes on this channel; -1: all of them
};

struct MidiSong {
    int pulsesPerBeat = 0;
    std::vector<MidiTrack> tracks; // every track of the file, in file order
};

} // namespace ks::midi

#pragma once

#include <vector>

namespace ks::midi {

// One sounded note: its MIDI key number (60 is middle C), its velocity
// (1-127) and when it sounds, in pulses and, through the tempo map, seconds.
struct MidiNote {
    int pitch = 0;
    int velocity = 0;
    int startPulses = 0;
    int endPulses = 0;
    double start = 0;
    double end = 0;
};

// The notes of one track outside the drum channel, in the order they start.
struct MidiTrack {
    int number = 0; // from 1, as in the file
    std::vector<MidiNote> notes;
};

struct MidiSong {
    int pulsesPerBeat = 0;
    std::vector<MidiTrack> tracks; // every track of the file, in file order
};

} // namespace ks::midi

#pragma once

namespace ks {

// One note heard: its MIDI note number, how hard it was struck (from just
// above 0 to 1, from the onset's loudness) and when, in seconds of the signal.
struct DetectedNote {
    int midiNote = 0;
    float velocity = 1.0f;
    double onsetSeconds = 0.0;
};

} // namespace ks

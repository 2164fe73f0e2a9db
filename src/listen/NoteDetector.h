#pragma once

#include "listen/DetectedNote.h"
#include "listen/TuningOffset.h"

#include <memory>
#include <span>
#include <vector>

namespace ks {

// Hears one line of piano music, C1-B6: finds each strike's onset (a key
// struck again is a new onset, not only a change of pitch), then reads the
// pitch over the first hops after it and takes their median, against the
// instrument's tuning offset: two readings that agree decide a note from C3
// up, low notes take a third (speech and a TV's hum read there too). Samples
// are mono, at the rate it was made for.
class NoteDetector {
public:
    static constexpr int hopSize = 256;
    // Pitch readings taken after an onset before the note is decided: at
    // most, and enough from lowReadingsBelow (a MIDI note) up.
    static constexpr int pitchHops = 3;
    static constexpr int quickPitchHops = 2;
    static constexpr int lowReadingsBelow = 48;

    explicit NoteDetector(int sampleRate);
    ~NoteDetector();
    NoteDetector(const NoteDetector&) = delete;
    NoteDetector& operator=(const NoteDetector&) = delete;

    // Appends the notes decided within these samples.
    void feed(std::span<const float> samples, std::vector<DetectedNote>& notes);
    // At the end of the signal: decides the note still being read.
    void finish(std::vector<DetectedNote>& notes);
    int sampleRate() const { return sampleRate_; }
    double tuningCents() const { return tuning_.cents(); }

private:
    struct Aubio;
    struct Pending {
        double onsetSeconds = 0.0;
        long long onsetSample = 0;
        float peak = 0.0f;
        // The loudest of the hops just before the onset.
        float before = 0.0f;
        std::vector<double> pitches;
    };
    // What one hop read; kept for a while, as onsets are found a few hops late.
    struct Reading {
        long long endSample = 0;
        double pitch = 0.0;
        float peak = 0.0f;
    };
    void processHop(std::vector<DetectedNote>& notes);
    void take(const Reading& reading);
    void decide(std::vector<DetectedNote>& notes);
    bool readEnough() const;

    int sampleRate_;
    std::unique_ptr<Aubio> aubio_;
    std::vector<float> hop_;
    long long samplesDone_ = 0;
    std::vector<Reading> recent_;
    Pending pending_;
    bool hasPending_ = false;
    TuningOffset tuning_;
    // The last note decided, or 0.
    int lastNote_ = 0;
};

} // namespace ks

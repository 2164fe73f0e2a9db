#pragma once

#include "listen/DetectedNote.h"
#include "listen/TuningOffset.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ks {

// Hears one line of piano music, C1-B6: finds each strike's onset (a key
// struck again is a new onset, not only a change of pitch), then reads the
// pitch over the hops after it, through a short window first and longer ones
// for low notes only, so that a high note is decided soon and a low one
// still right. The note read is checked against what the strike added to
// the spectrum: a string still ringing, or a subharmonic, is not the note
// struck. A strike makes the sound grow at once and then die away; a voice
// or a swell still grows later. Speech and a TV are told from a string by
// what a string sounds (its harmonics, its fundamental among them) and, low
// down where a voice's pitch lies, by its pitch holding from the strike.
// Samples are mono, at the rate it was made for.
class NoteDetector {
public:
    static constexpr int hopSize = 256;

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
    class Spectrum;
    static constexpr std::size_t windows = 3;
    // What one hop read, through each pitch window; kept for a while, as
    // onsets are found a few hops late.
    struct Reading {
        long long endSample = 0;
        std::array<double, windows> pitch{};
        float peak = 0.0f;
        float energy = 0.0f;
    };
    struct Pending {
        double onsetSeconds = 0.0;
        long long onsetSample = 0;
    };
    void processHop(std::vector<DetectedNote>& notes);
    // The pitch the readings since the onset agree on, once they do; 0 while
    // they are still to come, -1 when they never will.
    double agreedPitch() const;
    // The 1,024-sample window's readings in the hops just before the onset,
    // and those of it wholly since.
    struct LongerReadings {
        std::vector<double> before;
        std::vector<double> since;
    };
    LongerReadings longerReadings() const;
    // Readings of `window` spread this far (semitones) around `pitch` agree:
    // within a string's glide, or for the short window a little more where
    // the strike's own new partial is at that pitch.
    bool readingsAgree(std::size_t window, double spread, double pitch) const;
    // Just before the onset, the longer window heard a pitch near this one
    // glide: a voice, not a string.
    bool voiceRanInto(double pitch) const;
    // How far the readings near `pitch` spread.
    static double drift(const std::vector<double>& pitches, double pitch);
    void decide(double pitch, std::vector<DetectedNote>& notes);
    // The loudest hop within `hops` before (negative) or after the onset.
    float peakAround(int fromHop, int toHop) const;
    // The most energy in two hops running, ending within those hops.
    float energyAround(int fromHop, int toHop) const;
    // Magnitude spectra of as much as was heard since the onset, of as much
    // just before it, and what the strike added.
    struct Strike {
        std::vector<float> before;
        std::vector<float> after;
        std::vector<float> added;
    };
    std::optional<Strike> strikeSpectra() const;
    // The strike added partials well below `pitch`: it read a harmonic.
    bool hasLowerPartial(double pitch) const;
    // The octave of `pitch` that the strike's new partials are the harmonics of.
    double struckOctave(double pitch, const Strike& strike) const;
    // The pitch of the strongest new partial near `pitch` or its first
    // harmonics, as the note it is a harmonic of; none when the strike added
    // none there.
    std::optional<double> addedPitch(double pitch, const Strike& strike) const;
    // The strike's sound is that of a string at `pitch`: mostly its
    // harmonics, its fundamental among them.
    bool soundsLikeAString(double pitch, const Strike& strike) const;

    int sampleRate_;
    std::unique_ptr<Aubio> aubio_;
    std::unique_ptr<Spectrum> spectrum_;
    std::vector<float> hop_;
    // The latest samples, for the spectra before and after an onset.
    std::vector<float> history_;
    long long samplesDone_ = 0;
    std::vector<Reading> recent_;
    Pending pending_;
    bool hasPending_ = false;
    TuningOffset tuning_;
};

} // namespace ks

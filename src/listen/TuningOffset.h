#pragma once

#include <vector>

namespace ks {

// How far the instrument is from A4 = 440 Hz, learnt from its first notes:
// the median of their distances to the nearest semitone, within the pianos
// tuned from A4 = 430 to 450 Hz. Later notes are read against it.
class TuningOffset {
public:
    static constexpr int learntFrom = 8;
    // 1200 * log2(430 / 440) and 1200 * log2(450 / 440).
    static constexpr double lowestCents = -39.8;
    static constexpr double highestCents = 38.9;

    // A pitch heard, in MIDI notes with cents as the fraction; the note it is
    // after the offset.
    int noteOf(double midiPitch);
    // How far a pitch is from the nearest note, after the offset.
    double centsFromNote(double midiPitch) const;
    double cents() const { return cents_; }
    bool isLearnt() const { return static_cast<int>(heard_.size()) >= learntFrom; }

private:
    std::vector<double> heard_;
    double cents_ = 0.0;
};

} // namespace ks

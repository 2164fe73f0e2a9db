/*
 * Reads pitches against an offset that each of the first eight noteOf calls refines, after
 * rounding its own pitch with the earlier value.
 */
#include "listen/TuningOffset.h"

#include <algorithm>
#include <cmath>

namespace ks {

double TuningOffset::centsFromNote(double midiPitch) const {
    const double tuned = midiPitch - cents_ / 100.0;
    return (tuned - std::round(tuned)) * 100.0;
}

int TuningOffset::noteOf(double midiPitch) {
    const int note = static_cast<int>(std::lround(midiPitch - cents_ / 100.0));
    if (!isLearnt()) {
        heard_.push_back((midiPitch - std::round(midiPitch)) * 100.0);
        std::vector<double> sorted = heard_;
        std::sort(sorted.begin(), sorted.end());
        // An even count takes the upper middle: 10 and 20 cents give 20.
        cents_ = std::clamp(sorted[sorted.size() / 2], lowestCents, highestCents);
    }
    return note;
}

} // namespace ks

/*
 * Turns pulse times into seconds through a list of tempo spans, each holding the second it starts
 * at. The constructor extends the list using the same Reader that later answers queries, so each
 * new start follows from the spans before it.
 */
#include "midifile/TempoMap.h"

#include <algorithm>

namespace ks::midi {

TempoMap::TempoMap(int pulsesPerBeat, std::vector<Change> changes)
    : pulsesPerBeat_(pulsesPerBeat), spans_{{0, defaultMicrosecondsPerBeat, 0.0}} {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.pulses < b.pulses; });
    Reader reader(*this);
    for (const Change& change : changes) {
        // A change on the last span's pulse edits that span, so pulse 0 replaces the default
        // tempo.
        if (change.pulses != spans_.back().pulses) {
            const double start = reader.seconds(change.pulses);
            spans_.push_back({change.pulses, spans_.back().microsecondsPerBeat, start});
        }
        if (change.microsecondsPerBeat) {
            spans_.back().microsecondsPerBeat = *change.microsecondsPerBeat;
        }
    }
}

TempoMap::TempoMap(double pulsesPerBeat, int microsecondsPerBeat)
    : pulsesPerBeat_(pulsesPerBeat), spans_{{0, microsecondsPerBeat, 0.0}} {}

TempoMap TempoMap::ofFrames(double pulsesPerSecond) {
    constexpr int oneSecond = 1000000;
    return TempoMap(pulsesPerSecond, oneSecond);
}

double TempoMap::Reader::seconds(int pulses) {
    const std::vector<Span>& spans = map_->spans_;
    // Going back restarts the search; a pulse equal to a span's start belongs to the span before.
    if (span_ > 0 && pulses <= spans[span_].pulses) {
        span_ = 0;
    }
    while (span_ + 1 < spans.size() && spans[span_ + 1].pulses < pulses) {
        ++span_;
    }
    const Span& span = spans[span_];
    return span.seconds + static_cast<double>(pulses - span.pulses) *
                              (span.microsecondsPerBeat / (map_->pulsesPerBeat_ * 1000000.0));
}

} // namespace ks::midi

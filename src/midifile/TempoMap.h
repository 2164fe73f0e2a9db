#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace ks::midi {

// A file's tempo map, sorted once, so that a track's times turn from pulses
// into seconds in one pass over it. The arithmetic is libsmf's own, to the
// last bit: a tempo holds after the pulse it starts on (an event on that
// pulse is timed by the tempo before, which comes to the same second), and
// each span starts at the second the spans before it reach.
class TempoMap {
public:
    static constexpr int defaultMicrosecondsPerBeat = 500000; // 120 beats a minute

    // A tempo event, or a time signature (no tempo): libsmf starts a span of
    // the same tempo at each, and the spans' seconds follow from where they start.
    struct Change {
        int pulses = 0;
        std::optional<int> microsecondsPerBeat;
    };

    // The changes of every track, in file order; of two on one pulse the later wins.
    TempoMap(int pulsesPerBeat, std::vector<Change> changes);

    // A file that counts time in video frames: a pulse is a fixed part of a
    // second, whatever tempo events say.
    static TempoMap ofFrames(double pulsesPerSecond);

    // Seconds of a run of times that seldom go back, such as a track's
    // events: each call moves on from where the last one stopped.
    class Reader {
    public:
        explicit Reader(const TempoMap& map) : map_(&map) {}
        double seconds(int pulses);

    private:
        const TempoMap* map_;
        std::size_t span_ = 0;
    };

private:
    struct Span {
        int pulses;
        int microsecondsPerBeat;
        double seconds;
    };

    TempoMap(double pulsesPerBeat, int microsecondsPerBeat);

    double pulsesPerBeat_;
    std::vector<Span> spans_;
};

} // namespace ks::midi

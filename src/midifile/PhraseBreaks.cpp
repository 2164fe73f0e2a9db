#include "midifile/PhraseBreaks.h"

#include <algorithm>
#include <optional>

namespace ks::midi {

namespace {

// The silence before a note, in pulses.
int restBefore(const std::vector<MidiNote>& line, std::size_t i) {
    return line[i].startPulses - line[i - 1].endPulses;
}

bool followsRest(const std::vector<MidiNote>& line, std::size_t i, int pulsesPerBeat) {
    return restBefore(line, i) >= pulsesPerBeat;
}

// Gaps that differ by less than this are equal: times in seconds carry the
// rounding of the tempo map, and played files a little unevenness.
bool wider(double gap, double than) {
    return gap > than + std::max(0.001, 0.01 * than);
}

double gapBefore(const std::vector<MidiNote>& line, std::size_t i) {
    return line[i].start - line[i - 1].start;
}

// A silence of an eighth of a beat or more between two notes; shorter ones
// are the gaps of detached playing.
bool restBetween(const std::vector<MidiNote>& line, std::size_t i, int pulsesPerBeat) {
    return restBefore(line, i) >= pulsesPerBeat / 8;
}

// Where a slice is cut within a run: the note after the widest gap between
// starts, a note after a rest before one without; the first of equals; never
// the last note of a phrase (one a rest follows) while another will do, as a
// slice that began there would part it from the note before.
class CutChoice {
public:
    CutChoice(const std::vector<MidiNote>& line, int pulsesPerBeat)
        : line_(line), pulsesPerBeat_(pulsesPerBeat) {}

    std::size_t within(std::size_t from, std::size_t to) const {
        std::optional<std::size_t> best;
        for (std::size_t i = from; i <= to; ++i) {
            if (!endsPhrase(i) && (!best || better(i, *best))) {
                best = i;
            }
        }
        return best.value_or(from);
    }

private:
    bool endsPhrase(std::size_t i) const {
        return i + 1 < line_.size() && restBetween(line_, i + 1, pulsesPerBeat_);
    }
    bool better(std::size_t i, std::size_t than) const {
        const bool rest = restBetween(line_, i, pulsesPerBeat_);
        if (rest != restBetween(line_, than, pulsesPerBeat_)) {
            return rest;
        }
        return wider(gapBefore(line_, i), gapBefore(line_, than));
    }

    const std::vector<MidiNote>& line_;
    int pulsesPerBeat_;
};

} // namespace

std::vector<std::size_t> phraseStarts(const std::vector<MidiNote>& line, int pulsesPerBeat) {
    const CutChoice cut(line, pulsesPerBeat);
    std::vector<std::size_t> starts;
    std::size_t sliceStart = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (i - sliceStart >= minRestSlice && followsRest(line, i, pulsesPerBeat)) {
            sliceStart = i;
            starts.push_back(i);
        } else if (i - sliceStart == longestSlice) {
            sliceStart = cut.within(sliceStart + shortestSlice, i);
            starts.push_back(sliceStart);
        }
    }
    return starts;
}

} // namespace ks::midi

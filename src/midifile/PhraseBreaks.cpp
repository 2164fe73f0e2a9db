#include "midifile/PhraseBreaks.h"

namespace ks::midi {

namespace {

bool followsRest(const std::vector<MidiNote>& line, std::size_t i, int pulsesPerBeat) {
    return line[i].startPulses - line[i - 1].endPulses >= pulsesPerBeat;
}

// The note in [from, to] that follows the widest gap between starts; the
// first of equals.
std::size_t afterLongestNote(const std::vector<MidiNote>& line, std::size_t from, std::size_t to) {
    std::size_t best = from;
    for (std::size_t i = from + 1; i <= to; ++i) {
        if (line[i].start - line[i - 1].start > line[best].start - line[best - 1].start) {
            best = i;
        }
    }
    return best;
}

} // namespace

std::vector<std::size_t> phraseStarts(const std::vector<MidiNote>& line, int pulsesPerBeat) {
    std::vector<std::size_t> starts;
    std::size_t sliceStart = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (i - sliceStart >= minRestSlice && followsRest(line, i, pulsesPerBeat)) {
            sliceStart = i;
            starts.push_back(i);
        } else if (i - sliceStart == longestSlice) {
            sliceStart = afterLongestNote(line, sliceStart + shortestSlice, i);
            starts.push_back(sliceStart);
        }
    }
    return starts;
}

} // namespace ks::midi

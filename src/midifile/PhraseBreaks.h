#pragma once

#include "midifile/MidiSong.h"

#include <cstddef>
#include <vector>

namespace ks::midi {

// Where the lesson slices of a melody line start, in ascending order (never
// the first note, whose slice starts anyway). A note after a rest of at least
// a beat starts a phrase, once the running slice holds minRestSlice notes; a
// slice that reaches longestSlice notes without one is cut from its
// shortestSlice-th note on: after a rest rather than none, then after its
// longest note (the widest gap between starts, gaps within 1 ms or 1 %
// counting as equal, the first of equals), never at the last note of a
// phrase (one a rest follows) while another note will do.
std::vector<std::size_t> phraseStarts(const std::vector<MidiNote>& line, int pulsesPerBeat);

inline constexpr std::size_t minRestSlice = 4;
inline constexpr std::size_t shortestSlice = 8;
inline constexpr std::size_t longestSlice = 16;

} // namespace ks::midi

#pragma once

#include "midifile/MidiSong.h"

#include <vector>

namespace ks::midi {

// The track that carries the melody: the requested track number, or with -1
// the highest of the busy tracks: among the tracks with at least half as many
// notes as the busiest, the one with the highest mean pitch (the first in the
// file on a tie). Throws MidiImportError when there is no such track or it
// holds no notes.
const MidiTrack& melodyTrack(const MidiSong& song, int requestedTrack);

// One note at a time, the top note winning: of notes struck together (within
// chordWindow seconds) the highest stays; a note that starts while a lower
// one sounds cuts that one short; a note that starts under a higher one that
// still sounds is dropped. The notes come in the order they start.
std::vector<MidiNote> topLine(const std::vector<MidiNote>& notes);

// Notes whose starts lie closer than this are one chord to the melody.
inline constexpr double chordWindow = 0.03;

} // namespace ks::midi

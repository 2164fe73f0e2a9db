#pragma once

#include "midifile/MidiSong.h"

#include <vector>

namespace ks::midi {

// The track that carries the melody: the requested track number, or with -1
// the candidate voice that reads most like a melody: mostly one note at a
// time, moving by steps more than by leaps, in a singable range (see
// VoiceTexture), named like a melody ("Melody", "Solo", "RH", ...) and not
// like an accompaniment ("Bass", "Chords", "LH", ...), and not played on a
// bass or pad program. The candidates are the tracks, or in a file whose
// notes are all on one track, that track's channels. One with under an
// eighth of the busiest candidate's onsets is none. The first in the file
// wins a tie. Throws MidiImportError when there is no such track or it holds
// no notes.
// With a channel (0-15), only the requested track's notes on that channel.
MidiTrack melodyTrack(const MidiSong& song, int requestedTrack, int channel = -1);

// The voices that may carry the melody: the tracks, or in a file whose notes
// are all on one track, that track's channels (each with its channel set).
std::vector<MidiTrack> melodyCandidates(const MidiSong& song);

// The candidate melodyTrack takes without a request. Throws MidiImportError
// when none holds a note.
std::size_t melodyChoice(const std::vector<MidiTrack>& candidates);

// How much a track's name and instrument say it is the melody: above zero
// for a melody's name, below for an accompaniment's name or a bass or pad
// program, zero when they say nothing.
double nameAndInstrumentScore(const MidiTrack& track);

// One note at a time from a track's notes, in the order they start. Of notes
// struck together (within chordWindow seconds) the highest stays. In a
// melodic track (see isMelodic) every later note ends the one before it, so a
// line played legato keeps all its notes; in a track of chords and voices the
// top note wins: a note that starts under a higher one that still sounds is
// dropped.
std::vector<MidiNote> melodyLine(const std::vector<MidiNote>& notes);

// How a run of notes sounds, in shares of its onsets (notes struck together
// count as one onset).
struct VoiceTexture {
    int onsets = 0;
    double chordShare = 0;   // onsets of more than one note
    double overlapShare = 0; // onsets under a still sounding note, beyond a legato overlap
    double stepShare = 0;    // moves of at most a whole tone, repeated notes included
    double meanPitch = 0;    // of the onsets' top notes
};
VoiceTexture textureOf(const std::vector<MidiNote>& notes);

// Mostly one note at a time: few chords, few notes held under the next.
bool isMelodic(const VoiceTexture& texture);

// Notes whose starts lie closer than this are one chord to the melody.
inline constexpr double chordWindow = 0.03;

} // namespace ks::midi

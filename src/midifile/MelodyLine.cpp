#include "midifile/MelodyLine.h"

#include "midifile/MidiImporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ks::midi {

namespace {

// A note held into the next by less than this (or by less than half its
// length) is played legato, not held under it.
constexpr double legatoOverlap = 0.1;
constexpr double melodicShare = 0.25;
// A track with under an eighth of the busiest track's onsets is an ornament
// or a pad, not a melody; a slow tune over a running bass still has more.
constexpr int fewestShare = 8;
// Where melodies sit: around the G above middle C, a singer's range.
constexpr double melodyCentre = 69;
constexpr double octave = 12;

bool startsFirst(const MidiNote& a, const MidiNote& b) {
    return a.start != b.start ? a.start < b.start : a.pitch > b.pitch;
}

std::vector<MidiNote> sortedByStart(const std::vector<MidiNote>& notes) {
    std::vector<MidiNote> sorted = notes;
    std::sort(sorted.begin(), sorted.end(), startsFirst);
    return sorted;
}

// Each onset's top note, with the latest end among the notes struck with it.
struct Onset {
    MidiNote top;
    double end = 0;
    int notes = 0;
};

std::vector<Onset> onsetsOf(const std::vector<MidiNote>& sorted) {
    std::vector<Onset> onsets;
    for (const MidiNote& note : sorted) {
        if (!onsets.empty() && note.start - onsets.back().top.start < chordWindow) {
            Onset& onset = onsets.back();
            if (note.pitch > onset.top.pitch) {
                onset.top = note;
            }
            onset.end = std::max(onset.end, note.end);
            ++onset.notes;
        } else {
            onsets.push_back({note, note.end, 1});
        }
    }
    return onsets;
}

bool heldUnder(const Onset& earlier, const Onset& later) {
    const double overlap = earlier.end - later.top.start;
    const double length = earlier.end - earlier.top.start;
    return overlap > legatoOverlap && overlap > length / 2;
}

// How much a track reads like a melody; higher is more.
double melodyScore(const VoiceTexture& texture) {
    const double range = std::abs(texture.meanPitch - melodyCentre) / octave;
    return 2 * texture.stepShare - 3 * texture.chordShare - 1.5 * texture.overlapShare - range;
}

const MidiTrack& requestedTrack(const MidiSong& song, int number) {
    const auto found =
        std::find_if(song.tracks.begin(), song.tracks.end(),
                     [number](const MidiTrack& track) { return track.number == number; });
    if (found == song.tracks.end()) {
        throw MidiImportError("The file has no track " + std::to_string(number) +
                              "; its tracks are numbered 1 to " +
                              std::to_string(song.tracks.size()) + ".");
    }
    if (found->notes.empty()) {
        throw MidiImportError("Track " + std::to_string(number) +
                              " holds no notes to play (drum notes do not count).");
    }
    return *found;
}

const MidiTrack& automaticTrack(const MidiSong& song) {
    std::vector<VoiceTexture> textures;
    int busiest = 0;
    for (const MidiTrack& track : song.tracks) {
        textures.push_back(textureOf(track.notes));
        busiest = std::max(busiest, textures.back().onsets);
    }
    if (busiest == 0) {
        throw MidiImportError("The file holds no notes to play (drum notes do not count).");
    }
    const MidiTrack* best = nullptr;
    double bestScore = 0;
    for (std::size_t i = 0; i < song.tracks.size(); ++i) {
        if (textures[i].onsets * fewestShare < busiest) {
            continue;
        }
        const double score = melodyScore(textures[i]);
        if (!best || score > bestScore) {
            best = &song.tracks[i];
            bestScore = score;
        }
    }
    return *best;
}

// Every onset's top note, each ending where the next begins if it still sounds.
std::vector<MidiNote> legatoLine(const std::vector<Onset>& onsets) {
    std::vector<MidiNote> line;
    for (const Onset& onset : onsets) {
        if (!line.empty() && line.back().end > onset.top.start) {
            line.back().end = onset.top.start;
            line.back().endPulses = onset.top.startPulses;
        }
        line.push_back(onset.top);
    }
    return line;
}

// The top voice: a note under a higher one that still sounds is dropped; a
// higher or equal one cuts the sounding note short.
std::vector<MidiNote> topLine(const std::vector<Onset>& onsets) {
    std::vector<MidiNote> line;
    for (const Onset& onset : onsets) {
        const MidiNote& note = onset.top;
        if (line.empty()) {
            line.push_back(note);
            continue;
        }
        MidiNote& last = line.back();
        if (note.start >= last.end || note.pitch >= last.pitch) {
            if (note.start < last.end) {
                last.end = note.start;
                last.endPulses = note.startPulses;
            }
            line.push_back(note);
        }
    }
    return line;
}

} // namespace

VoiceTexture textureOf(const std::vector<MidiNote>& notes) {
    const std::vector<Onset> onsets = onsetsOf(sortedByStart(notes));
    VoiceTexture texture;
    texture.onsets = static_cast<int>(onsets.size());
    if (onsets.empty()) {
        return texture;
    }
    int chords = 0;
    int held = 0;
    int steps = 0;
    double pitches = 0;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        chords += onsets[i].notes > 1;
        pitches += onsets[i].top.pitch;
        if (i > 0) {
            held += heldUnder(onsets[i - 1], onsets[i]);
            steps += std::abs(onsets[i].top.pitch - onsets[i - 1].top.pitch) <= 2;
        }
    }
    const double count = static_cast<double>(onsets.size());
    const double moves = std::max(1.0, count - 1);
    texture.chordShare = chords / count;
    texture.overlapShare = held / moves;
    texture.stepShare = steps / moves;
    texture.meanPitch = pitches / count;
    return texture;
}

bool isMelodic(const VoiceTexture& texture) {
    return texture.chordShare <= melodicShare && texture.overlapShare <= melodicShare;
}

const MidiTrack& melodyTrack(const MidiSong& song, int requested) {
    return requested == -1 ? automaticTrack(song) : requestedTrack(song, requested);
}

std::vector<MidiNote> melodyLine(const std::vector<MidiNote>& notes) {
    const std::vector<Onset> onsets = onsetsOf(sortedByStart(notes));
    return isMelodic(textureOf(notes)) ? legatoLine(onsets) : topLine(onsets);
}

} // namespace ks::midi

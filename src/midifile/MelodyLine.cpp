#include "midifile/MelodyLine.h"

#include "midifile/MidiImporter.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace ks::midi {

namespace {

double meanPitch(const MidiTrack& track) {
    const double sum =
        std::accumulate(track.notes.begin(), track.notes.end(), 0.0,
                        [](double total, const MidiNote& note) { return total + note.pitch; });
    return sum / static_cast<double>(track.notes.size());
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
    std::size_t busiest = 0;
    for (const MidiTrack& track : song.tracks) {
        busiest = std::max(busiest, track.notes.size());
    }
    if (busiest == 0) {
        throw MidiImportError("The file holds no notes to play (drum notes do not count).");
    }
    const MidiTrack* best = nullptr;
    for (const MidiTrack& track : song.tracks) {
        if (track.notes.size() * 2 >= busiest && (!best || meanPitch(track) > meanPitch(*best))) {
            best = &track;
        }
    }
    return *best;
}

bool startsFirst(const MidiNote& a, const MidiNote& b) {
    return a.start != b.start ? a.start < b.start : a.pitch > b.pitch;
}

} // namespace

const MidiTrack& melodyTrack(const MidiSong& song, int requested) {
    return requested == -1 ? automaticTrack(song) : requestedTrack(song, requested);
}

std::vector<MidiNote> topLine(const std::vector<MidiNote>& notes) {
    std::vector<MidiNote> sorted = notes;
    std::sort(sorted.begin(), sorted.end(), startsFirst);
    std::vector<MidiNote> line;
    for (const MidiNote& note : sorted) {
        if (line.empty()) {
            line.push_back(note);
            continue;
        }
        MidiNote& last = line.back();
        if (note.start - last.start < chordWindow) {
            if (note.pitch > last.pitch) {
                last = note;
            }
        } else if (note.start >= last.end || note.pitch >= last.pitch) {
            if (note.start < last.end) {
                last.end = note.start;
                last.endPulses = note.startPulses;
            }
            line.push_back(note);
        }
    }
    return line;
}

} // namespace ks::midi

#include "midifile/MelodyLine.h"

#include "midifile/MidiImporter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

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

// A name or an instrument outweighs the texture's small differences, not a
// track of chords.
constexpr double nameWeight = 2;
constexpr double programWeight = 1.5;

// The name's words in lower case, each followed by one space.
std::string nameWords(const std::string& name) {
    std::string words;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte)) {
            words += static_cast<char>(std::tolower(byte));
        } else if (!words.empty() && words.back() != ' ') {
            words += ' ';
        }
    }
    if (!words.empty() && words.back() != ' ') {
        words += ' ';
    }
    return words;
}

// A short word ("rh") must be a whole word; a longer one may start one
// ("accomp" in "accompaniment", "vocal" in "vocals").
bool hasWord(const std::string& words, std::string_view word) {
    constexpr std::size_t shortWord = 2;
    for (std::size_t at = words.find(word); at != std::string::npos;
         at = words.find(word, at + 1)) {
        const bool starts = at == 0 || words[at - 1] == ' ';
        if (starts && (word.size() > shortWord || words[at + word.size()] == ' ')) {
            return true;
        }
    }
    return false;
}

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

// A track's notes on one channel, as a voice of its own.
MidiTrack channelVoice(const MidiTrack& track, int channel) {
    MidiTrack voice;
    voice.number = track.number;
    voice.name = track.name;
    voice.channel = channel;
    std::copy_if(track.notes.begin(), track.notes.end(), std::back_inserter(voice.notes),
                 [channel](const MidiNote& note) { return note.channel == channel; });
    if (const auto program = track.programs.find(channel); program != track.programs.end()) {
        voice.programs[channel] = program->second;
    }
    return voice;
}

} // namespace

std::vector<MidiTrack> melodyCandidates(const MidiSong& song) {
    const auto withNotes =
        std::count_if(song.tracks.begin(), song.tracks.end(),
                      [](const MidiTrack& track) { return !track.notes.empty(); });
    if (withNotes != 1) {
        return song.tracks;
    }
    const MidiTrack& only =
        *std::find_if(song.tracks.begin(), song.tracks.end(),
                      [](const MidiTrack& track) { return !track.notes.empty(); });
    std::set<int> channels;
    for (const MidiNote& note : only.notes) {
        channels.insert(note.channel);
    }
    if (channels.size() == 1) {
        return {only};
    }
    std::vector<MidiTrack> voices;
    for (const int channel : channels) {
        voices.push_back(channelVoice(only, channel));
    }
    return voices;
}

std::size_t melodyChoice(const std::vector<MidiTrack>& voices) {
    std::vector<VoiceTexture> textures;
    int busiest = 0;
    for (const MidiTrack& voice : voices) {
        textures.push_back(textureOf(voice.notes));
        busiest = std::max(busiest, textures.back().onsets);
    }
    if (busiest == 0) {
        throw MidiImportError("The file holds no notes to play (drum notes do not count).");
    }
    std::size_t best = voices.size();
    double bestScore = 0;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        if (textures[i].onsets * fewestShare < busiest) {
            continue;
        }
        const double score = melodyScore(textures[i]) + nameAndInstrumentScore(voices[i]);
        if (best == voices.size() || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

namespace {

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

double nameAndInstrumentScore(const MidiTrack& track) {
    // Words are matched in the name's lower-case words, joined by single spaces.
    static const std::array<std::string_view, 8> melodyWords = {
        "melody", "solo", "lead", "vocal", "voice", "right hand", "rh", "tune"};
    static const std::array<std::string_view, 7> accompanimentWords = {
        "bass", "drum", "pad", "chord", "accomp", "left hand", "lh"};
    const std::string words = nameWords(track.name);
    double score = 0;
    if (std::any_of(melodyWords.begin(), melodyWords.end(),
                    [&words](std::string_view word) { return hasWord(words, word); })) {
        score += nameWeight;
    }
    if (std::any_of(accompanimentWords.begin(), accompanimentWords.end(),
                    [&words](std::string_view word) { return hasWord(words, word); })) {
        score -= nameWeight;
    }
    const auto bassOrPad = [](const auto& channelProgram) {
        const int program = channelProgram.second;
        return (program >= 32 && program <= 39) || (program >= 88 && program <= 95);
    };
    if (std::any_of(track.programs.begin(), track.programs.end(), bassOrPad)) {
        score -= programWeight;
    }
    return score;
}

MidiTrack melodyTrack(const MidiSong& song, int requested, int channel) {
    if (requested == -1) {
        std::vector<MidiTrack> voices = melodyCandidates(song);
        return std::move(voices[melodyChoice(voices)]);
    }
    const MidiTrack& track = requestedTrack(song, requested);
    if (channel == -1) {
        return track;
    }
    MidiTrack voice = channelVoice(track, channel);
    if (voice.notes.empty()) {
        throw MidiImportError("Track " + std::to_string(requested) + " holds no notes on channel " +
                              std::to_string(channel + 1) + ".");
    }
    return voice;
}

std::vector<MidiNote> melodyLine(const std::vector<MidiNote>& notes) {
    const std::vector<Onset> onsets = onsetsOf(sortedByStart(notes));
    return isMelodic(textureOf(notes)) ? legatoLine(onsets) : topLine(onsets);
}

} // namespace ks::midi

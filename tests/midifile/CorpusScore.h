#pragma once

#include "data/KeyList.h"
#include "data/MusicData.h"
#include "midifile/MidiImporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ks::test {

// How well an import found a corpus file's melody: its notes against the
// truth written beside the file, a note matching when its key (the import may
// move the whole piece by octaves) and its onset (within onsetTolerance)
// agree. Shared by the corpus test and the bench that prints the table.
struct CorpusScore {
    std::string file;
    int melodyNotes = 0;
    int importedNotes = 0;
    int matched = 0;
    std::string failure; // the importer's message when it refused the file

    int missing() const { return melodyNotes - matched; }
    int added() const { return importedNotes - matched; }
    double share() const { return melodyNotes ? double(matched) / melodyNotes : 0; }
};

inline constexpr double onsetTolerance = 0.03;

struct TruthNote {
    double start;
    int key;
};

inline std::vector<TruthNote> readTruth(const std::string& path) {
    std::vector<TruthNote> notes;
    std::ifstream in(path);
    TruthNote note{};
    while (in >> note.start >> note.key) {
        notes.push_back(note);
    }
    return notes;
}

// Greedy in time order: each imported note takes the first unmatched truth
// note of its key within the tolerance.
inline int countMatches(const std::vector<TruthNote>& truth, const std::vector<TruthNote>& imported,
                        double offset, int shift) {
    std::vector<bool> taken(truth.size());
    int matched = 0;
    std::size_t from = 0;
    for (const TruthNote& note : imported) {
        const double start = note.start + offset;
        while (from < truth.size() && truth[from].start < start - onsetTolerance) {
            ++from;
        }
        for (std::size_t i = from; i < truth.size() && truth[i].start <= start + onsetTolerance;
             ++i) {
            if (!taken[i] && truth[i].key == note.key - shift) {
                taken[i] = true;
                ++matched;
                break;
            }
        }
    }
    return matched;
}

// The score of a piece made from the corpus file at midiPath.
inline CorpusScore scoreMusic(const std::string& midiPath, const MusicData& music) {
    CorpusScore score;
    score.file = std::filesystem::path(midiPath).stem().string();
    const std::vector<TruthNote> truth =
        readTruth(std::filesystem::path(midiPath).replace_extension(".truth").string());
    score.melodyNotes = static_cast<int>(truth.size());
    std::vector<TruthNote> imported;
    for (const NoteData& note : music.notes) {
        imported.push_back({note.time, KeyList::findNoteIndex(note.name) + KeyList::firstMidiNote});
    }
    score.importedNotes = static_cast<int>(imported.size());
    // The piece starts at its first note: try the first truth notes as its origin.
    for (std::size_t k = 0; k < std::min<std::size_t>(truth.size(), 8); ++k) {
        for (int shift = -24; shift <= 24; shift += 12) {
            score.matched =
                std::max(score.matched, countMatches(truth, imported, truth[k].start, shift));
        }
    }
    return score;
}

inline CorpusScore scoreFile(const std::string& midiPath, const MidiImportOptions& options = {}) {
    try {
        return scoreMusic(midiPath, MidiImporter(options).importFile(midiPath));
    } catch (const MidiImportError& error) {
        CorpusScore score = scoreMusic(midiPath, {});
        score.failure = error.what();
        return score;
    }
}

inline std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KS_SOURCE_DIR) +
                                                                 "/tests/midifile/corpus")) {
        if (entry.path().extension() == ".mid") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace ks::test

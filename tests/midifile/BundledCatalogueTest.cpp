#include "data/FileParser.h"
#include "data/KeyList.h"
#include "midifile/MidiImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ks {
namespace {

const std::filesystem::path catalogue = std::filesystem::path(KS_SOURCE_DIR) / "catalogue";

// A line of catalogue/sources/pieces.tsv, as far as the import needs it.
struct Piece {
    std::string id;
    std::vector<int> fingers;
    MidiImporter::Options options;
};

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        fields.push_back(field);
    }
    return fields;
}

Piece parsePiece(const std::string& line) {
    std::vector<std::string> fields = split(line, '\t');
    fields.resize(std::max<std::size_t>(fields.size(), 7));
    Piece piece{fields[0], {}, {}};
    for (const std::string& finger : split(fields[4], ' ')) {
        piece.fingers.push_back(std::stoi(finger));
    }
    if (!fields[5].empty()) {
        piece.options.track = std::stoi(fields[5]);
    }
    if (!fields[6].empty() && fields[6] != "auto") {
        piece.options.transpose = std::stoi(fields[6]);
    }
    return piece;
}

std::vector<Piece> readTable() {
    std::ifstream in(catalogue / "sources" / "pieces.tsv");
    std::vector<Piece> pieces;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            pieces.push_back(parsePiece(line));
        }
    }
    return pieces;
}

// Every music file of the catalogue, by the id it carries.
std::map<std::string, MusicData> readMusicFiles() {
    std::map<std::string, MusicData> pieces;
    for (const auto& file : std::filesystem::directory_iterator(catalogue / "music")) {
        MusicData music = FileParser::load(file.path().string());
        pieces.emplace(music.id, std::move(music));
    }
    return pieces;
}

// The build turns each MIDI file into a music file with the importer and
// writes the table's fingers into its first notes. A MIDI file remade without
// the music file, a changed importer or a lost finger hint shows here. The
// pieces must also suit a lesson: keys of the keyboard, within two octaves.
TEST(BundledCatalogue, EveryMusicFileIsItsMidiFileImportedWithItsFingers) {
    const std::vector<Piece> table = readTable();
    const std::map<std::string, MusicData> musicFiles = readMusicFiles();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(musicFiles.size(), table.size()) << "a music file the table does not list";
    for (const Piece& piece : table) {
        SCOPED_TRACE(piece.id);
        const auto committed = musicFiles.find(piece.id);
        ASSERT_NE(committed, musicFiles.end());
        const std::vector<NoteData>& notes = committed->second.notes;

        const std::string midi = (catalogue / "sources" / "midi" / (piece.id + ".mid")).string();
        std::vector<NoteData> expected = MidiImporter(piece.options).importFile(midi).notes;
        ASSERT_GE(expected.size(), piece.fingers.size());
        for (std::size_t i = 0; i < piece.fingers.size(); ++i) {
            expected[i].finger = piece.fingers[i];
        }
        ASSERT_EQ(notes.size(), expected.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i], expected[i])
                << "note " << i << ": " << notes[i].name << " at " << notes[i].time << " finger "
                << notes[i].finger << ", imported " << expected[i].name << " at "
                << expected[i].time << " finger " << expected[i].finger;
        }

        int lowest = KeyList::noteCount;
        int highest = -1;
        for (const NoteData& note : notes) {
            const int key = KeyList::findNoteIndex(note.name);
            ASSERT_NE(key, -1) << note.name;
            lowest = std::min(lowest, key);
            highest = std::max(highest, key);
        }
        EXPECT_LE(highest - lowest, 24) << "wider than a lesson's keyboard";
        EXPECT_GE(notes.front().finger, 1) << "the first note has no finger hint";
    }
}

} // namespace
} // namespace ks

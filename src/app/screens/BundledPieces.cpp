/*
 * Collects the music files of a directory as entries for display, loading each one for its author
 * and name.
 */
#include "app/screens/BundledPieces.h"

#include "data/FileParser.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <filesystem>

namespace ks {

BundledPiece BundledPiece::describe(const std::string& musicFile,
                                    const std::string& dataDirectory) {
    const std::string stem = std::filesystem::path(musicFile).stem().string();
    // For "dir/song.msc" the stem is "song": progress goes to "song.msm" in the data directory,
    // and the stem stands as the display name unless loading succeeds.
    BundledPiece piece{musicFile, Files::join(dataDirectory, stem + ".msm"), stem};
    try {
        const MusicData music = FileParser::load(musicFile);
        piece.displayName = music.author + "  " + music.name;
    } catch (const std::exception&) {
        // Listed under its file name; opening its lesson says what is wrong.
    }
    return piece;
}

std::vector<BundledPiece> BundledPiece::list(const std::string& musicDirectory,
                                             const std::string& dataDirectory) {
    std::vector<BundledPiece> pieces;
    // A missing directory is logged and gives an empty list.
    if (!Files::directoryExists(musicDirectory)) {
        Log::error("no bundled pieces in ", musicDirectory);
        return pieces;
    }
    for (const std::string& file : Files::listFiles(musicDirectory, "*.msc")) {
        pieces.push_back(describe(file, dataDirectory));
    }
    return pieces;
}

} // namespace ks

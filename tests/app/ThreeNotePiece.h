#pragma once

#include "data/FileParser.h"
#include "lesson/GameManager.h"

#include <string>

namespace ks::test {

// Writes a piece of three notes (C4, E4, G4, the first with a finger hint)
// learned to its end into the data folder, and hands it to the lesson screen.
inline void handOverThreeNotePiece(const std::string& dataDirectory, const std::string& musicName) {
    MusicData music;
    const char* names[] = {"C4", "E4", "G4"};
    for (int i = 0; i < 3; ++i) {
        music.notes.push_back(
            {names[i], 0.4f, 0.5f * static_cast<float>(i), 0, 0.8f, 0, i == 0 ? 1 : 0});
    }
    MusicMeta meta;
    meta.progress = 3;
    FileParser::save(music, dataDirectory + "/piece.msc");
    FileParser::saveMeta(meta, dataDirectory + "/piece.msm");
    GameManager::init(dataDirectory + "/piece.msc", dataDirectory + "/piece.msm", musicName);
}

} // namespace ks::test

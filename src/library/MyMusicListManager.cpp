/*
 * Reads progress records by listing the progress files afresh on each query, so nothing is cached
 * between calls. The random pick goes through the replaceable randomRange, which the constructor
 * sets to uniformRange().
 */
#include "library/MyMusicListManager.h"

#include "data/FileParser.h"
#include "library/LocalStore.h"
#include "platform/Engine.h"

#include <random>
#include <utility>

namespace ks {

namespace {

int uniformRange(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Seeded once and kept for later draws. The distribution includes both ends, hence max - 1.
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(min, max - 1)(generator);
}

} // namespace

MyMusicListManager::MyMusicListManager(const Engine& engine, std::string dataDirectoryPath)
    : dataDirectoryPath(std::move(dataDirectoryPath)),
      musicPath(LocalStore::ofDataDirectory(engine.dataDirectory()).folder()),
      randomRange(uniformRange) {
    LocalStore(musicPath).create();
}

std::vector<std::string> MyMusicListManager::progressFiles() const {
    return LocalStore(musicPath).progressFiles();
}

std::vector<MusicMeta> MyMusicListManager::getMyMusicProgress() const {
    std::vector<MusicMeta> progress;
    for (const std::string& file : progressFiles()) {
        progress.push_back(FileParser::loadMetaOrRecover(file));
    }
    return progress;
}

MusicMeta MyMusicListManager::getRandomMyMusic() const {
    const std::vector<std::string> files = progressFiles();
    // Without this, index 0 would be looked up in an empty list and at() would throw.
    if (files.empty()) {
        return {};
    }
    // Drawn below count - 1, so the last file is never chosen unless it is the only one.
    const int count = static_cast<int>(files.size());
    // Four files give randomRange(0, 3), so an index from 0 to 2; one file gives the empty range
    // (0, 0), answered with 0.
    const int index = randomRange(0, count - 1);
    return FileParser::loadMetaOrRecover(files.at(static_cast<std::size_t>(index)));
}

} // namespace ks

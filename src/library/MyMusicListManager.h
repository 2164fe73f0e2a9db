#pragma once

#include "data/MusicMeta.h"

#include <functional>
#include <string>
#include <vector>

namespace ks {

class Engine;

// Reads the progress files of the local store.
class MyMusicListManager {
public:
    // A number from min (included) to max (excluded); min when the range is empty.
    using RandomRange = std::function<int(int min, int max)>;

    // Creates the local store when it is missing.
    MyMusicListManager(const Engine& engine, std::string dataDirectoryPath);

    // Kept as given; nothing reads it.
    std::string dataDirectoryPath;
    // The local store, from the app's data directory.
    std::string musicPath;
    RandomRange randomRange;

    // Every progress record of the store, in listing order; a damaged file
    // gives a fresh record.
    std::vector<MusicMeta> getMyMusicProgress() const;
    // One of them, drawn from all but the last; a fresh record for an empty
    // or missing store.
    MusicMeta getRandomMyMusic() const;

private:
    std::vector<std::string> progressFiles() const;
};

} // namespace ks

#pragma once

#include "server/CatalogueFolder.h"

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ks {

// The music files served lately, each read (and its tag made) once while
// the file stays as it was: a request for a known path costs one stat, not
// the path's resolution and a read. Bounded in files and bytes; safe from
// several threads.
class MusicFileCache {
public:
    struct File {
        std::string body;
        std::string tag;
        std::time_t modified = 0;
    };

    // The music file a request path names (by CatalogueFolder::musicFile),
    // or nothing. Throws std::runtime_error when it cannot be read.
    std::shared_ptr<const File> find(std::string_view requestPath, const CatalogueFolder& folder);

private:
    struct Entry {
        std::filesystem::path file; // resolved, inside the folder
        std::string key;            // the file's identity, size and time then
        std::shared_ptr<const File> content;
    };

    std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t bytes_ = 0;
};

} // namespace ks

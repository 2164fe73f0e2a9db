#include "library/LocalStore.h"

#include "data/FileParser.h"
#include "data/PieceId.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace ks {

LocalStore LocalStore::ofDataDirectory(const std::string& dataDirectory) {
    return LocalStore(Files::join(dataDirectory, "Music"));
}

void LocalStore::create() const {
    if (!Files::directoryExists(folder_)) {
        Files::createDirectory(folder_);
    }
}

std::string LocalStore::stemOf(const std::string& id) const {
    if (!isUsableId(id)) {
        throw std::invalid_argument("unusable piece id " + quoted(id));
    }
    return Files::join(folder_, "m_" + id);
}

std::string LocalStore::musicFileOf(const std::string& id) const {
    return stemOf(id) + std::string(musicExtension);
}

std::string LocalStore::progressFileOf(const std::string& id) const {
    return stemOf(id) + std::string(progressExtension);
}

bool LocalStore::hasMusic(const std::string& id) const {
    return Files::exists(musicFileOf(id));
}

std::vector<std::string> LocalStore::storedIds() const {
    std::vector<std::string> ids;
    for (const std::string& path : Files::listFiles(folder_)) {
        if (!path.ends_with(musicExtension)) {
            continue;
        }
        const std::string id = idFromMusicFile(path);
        if (!isUsableId(id)) {
            Log::error("Stored piece skipped: unusable id ", quoted(id), " from ", path);
        } else if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<std::string> LocalStore::progressFiles() const {
    if (!Files::directoryExists(folder_)) {
        return {};
    }
    std::string pattern = "*";
    pattern += progressExtension;
    return Files::listFiles(folder_, pattern);
}

MusicMeta LocalStore::readProgress(const std::string& id) const {
    return FileParser::loadMetaOrRecover(progressFileOf(id));
}

void LocalStore::writeProgress(const MusicMeta& meta) const {
    FileParser::saveMeta(meta, progressFileOf(meta.id));
}

void LocalStore::writeMusicFile(const std::string& path, const std::string& text) {
    const std::string staged = path + ".part";
    Files::writeText(staged, text);
    try {
        FileParser::load(staged);
    } catch (const std::runtime_error&) {
        Files::remove(staged);
        throw;
    }
    Files::rename(staged, path);
}

std::string LocalStore::idFromMusicFile(std::string_view path) {
    const std::string_view stem = path.substr(0, path.size() - musicExtension.size());
    const auto underscore = stem.rfind('_');
    return std::string(underscore == std::string_view::npos ? stem : stem.substr(underscore + 1));
}

bool LocalStore::isUsableId(std::string_view id) {
    return PieceId::isUsable(id);
}

std::string LocalStore::quoted(std::string_view id) {
    std::string text = "\"";
    for (const unsigned char c : id) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "\"";
}

std::string LocalStore::displayName(const std::string& author, const std::string& name) {
    return author + "  " + name;
}

} // namespace ks

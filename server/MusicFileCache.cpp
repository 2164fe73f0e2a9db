/*
 * Serves music files from memory, checking with one stat per request that the file is still the
 * one that was read. find() looks under a shared lock first, so hits do not block each other. On a
 * miss it resolves the path, reads the file without a lock and stores the result under an
 * exclusive one.
 */
#include "server/MusicFileCache.h"

#include "platform/Files.h"
#include "server/ConditionalGet.h"

#include <mutex>

#include <sys/stat.h>

namespace ks {

namespace {

constexpr std::size_t kMaxFiles = 4096;
constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

// What changes when the file is replaced or written; empty when it is gone.
std::string identity(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

} // namespace

std::shared_ptr<const MusicFileCache::File> MusicFileCache::find(std::string_view requestPath,
                                                                 const CatalogueFolder& folder) {
    const std::string path(requestPath);
    {
        const std::shared_lock lock(mutex_);
        const auto known = entries_.find(path);
        if (known != entries_.end() && identity(known->second.file) == known->second.key) {
            return known->second.content;
        }
    }
    const auto file = folder.musicFile(requestPath);
    if (!file) {
        return nullptr;
    }
    // Taken before the read: if the file changes in between, the stored key is already out of date
    // and the next request reads it again.
    const std::string key = identity(*file);
    auto content = std::make_shared<File>();
    content->body = Files::readText(file->string());
    content->tag = ConditionalGet::entityTag(content->body);
    content->modified = CatalogueFolder::modified(*file);
    const std::unique_lock lock(mutex_);
    // Past either bound the whole cache is dropped rather than single entries. Callers still
    // sending a file keep it alive through their shared_ptr.
    if (entries_.size() >= kMaxFiles || bytes_ + content->body.size() > kMaxBytes) {
        entries_.clear();
        bytes_ = 0;
    }
    const auto [entry, added] = entries_.insert_or_assign(path, Entry{*file, key, content});
    bytes_ += added ? content->body.size() : 0;
    return content;
}

} // namespace ks

#include "server/Inbox.h"

#include "data/FileParser.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view prefix = "upload-";
constexpr std::string_view extension = ".msc";
// Two servers over one folder may pick the same names in the same second;
// each clash moves on to the next number.
constexpr int maxClashes = 1000;

[[noreturn]] void failWith(const std::string& what, const fs::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void writeAll(int fd, std::string_view content, const fs::path& path) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failWith("cannot write", path);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// "upload-20261223-174501-" for now, UTC: names sort by upload time.
std::string stemOfNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    const auto size = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S-", &utc);
    return std::string(prefix) + std::string(text, size);
}

bool isStoredName(const std::string& name) {
    return name.starts_with(prefix) && name.ends_with(extension);
}

} // namespace

Inbox::Inbox(fs::path folder) : folder_(std::move(folder)) {}

std::string Inbox::store(std::string_view content) {
    if (content.size() > maxSize) {
        throw RejectedUpload("larger than " + std::to_string(maxSize) + " bytes");
    }
    const std::string temporary = writeTemporary(content);
    try {
        validate(temporary);
        return moveIntoPlace(temporary);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

std::string Inbox::writeTemporary(std::string_view content) const {
    std::error_code error;
    fs::create_directories(folder(), error);
    // A leading dot keeps an unfinished file out of every listing.
    std::string name = (folder() / ".upload-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        failWith("cannot create a file in", folder());
    }
    try {
        writeAll(fd, content, name);
        if (::fsync(fd) != 0) {
            failWith("cannot sync", name);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(name.c_str());
        throw;
    }
    ::close(fd);
    return name;
}

void Inbox::validate(const std::string& temporary) const {
    try {
        FileParser::load(temporary);
    } catch (const std::runtime_error& error) {
        // The reason names the file; the client knows it as its upload.
        std::string reason = error.what();
        if (reason.starts_with(temporary)) {
            reason.replace(0, temporary.size(), "musicFile");
        }
        throw RejectedUpload(reason);
    }
}

std::string Inbox::moveIntoPlace(const std::string& temporary) {
    const std::string stem = stemOfNow();
    for (int clash = 0; clash < maxClashes; ++clash) {
        const std::string name = stem + std::to_string(++sequence_) + std::string(extension);
        const fs::path target = folder() / name;
        // Unlike a plain rename, this never replaces a file already there.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            syncFolder(folder());
            return name;
        }
        if (errno != EEXIST) {
            failWith("cannot store", target);
        }
    }
    throw std::runtime_error("no free name in " + folder().string());
}

std::vector<Inbox::Upload> Inbox::uploads() {
    if (!Files::directoryExists(folder().string())) {
        return {};
    }
    std::map<std::string, Known> current;
    {
        const std::lock_guard lock(knownMutex_);
        current.swap(known_);
    }
    std::map<std::string, Known> found;
    for (const auto& path : Files::listFiles(folder().string(), "upload-*.msc")) {
        const fs::path file(path);
        const std::string name = file.filename().string();
        std::error_code error;
        const auto size = fs::file_size(file, error);
        const auto time = fs::last_write_time(file, error);
        if (error || !isStoredName(name)) {
            continue;
        }
        const auto known = current.find(name);
        if (known != current.end() && known->second.size == size && known->second.time == time) {
            found.insert(*known);
            continue;
        }
        try {
            found.insert({name, {size, time, describe(file)}});
        } catch (const std::runtime_error&) {
            // Only a hand-edited file fails here; it is left out of the list
            // rather than logged, since this runs on the server's threads and
            // the app's log is the frame loop's alone.
        }
    }
    std::vector<Upload> result;
    for (const auto& [name, known] : found) {
        result.push_back(known.upload);
    }
    const std::lock_guard lock(knownMutex_);
    known_.merge(found);
    return result;
}

Inbox::Upload Inbox::describe(const fs::path& file) {
    const MusicData music = FileParser::load(file.string());
    Upload upload;
    upload.file = file.filename().string();
    upload.id = file.stem().string();
    upload.author = music.author;
    upload.name = music.name.empty() ? upload.id : music.name;
    upload.isfree = music.isfree;
    return upload;
}

std::time_t Inbox::lastChange() const {
    struct stat info {};
    return ::stat(folder().c_str(), &info) == 0 ? info.st_mtime : 0;
}

} // namespace ks

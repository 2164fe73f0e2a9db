#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ks {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

// "16 MB" for a whole number of megabytes, else the bytes.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t megabyte = 1024 * 1024;
    return bytes % megabyte == 0 ? std::to_string(bytes / megabyte) + " MB"
                                 : std::to_string(bytes) + " bytes";
}

// One fixed name per target: a save that was killed half-way leaves this file
// behind, and the next save of the same target reuses and renames it, so
// interrupted saves never pile up. The leading dot keeps it out of patterns
// such as "*.msm".
std::string temporaryNameFor(const fs::path& target) {
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp";
    return (target.parent_path() / name).string();
}

// Makes a rename in the folder durable: without it a power cut can bring back
// the old name.
bool syncFolderOf(const std::string& path, int& error) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    // EINVAL: a file system that has no folder sync to offer.
    const bool ok = ::fsync(descriptor) == 0 || errno == EINVAL;
    error = errno;
    ::close(descriptor);
    return ok;
}

// The temporary name is ours alone, so whatever a crash or a stranger left
// there (a folder, a link) is cleared first, and the file is made new without
// following a link: a save never writes through one.
std::FILE* openTemporary(const std::string& temporary) {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        errno = error;
    }
    return file;
}

// Writes the data to a temporary file beside the target, flushes it to the
// disk and renames it over the target; on any failure the temporary file is
// removed and the target keeps its old content.
void writeAtomically(const std::string& path, const char* data, std::size_t size) {
    const std::string temporary = temporaryNameFor(fs::path(path));
    std::FILE* file = openTemporary(temporary);
    if (!file) {
        fail("cannot write", path, errno);
    }
    // No data may come as a null pointer, which fwrite must not be given.
    bool ok = (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0 &&
              ::fsync(::fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        fail("cannot write", path, error);
    }
    if (!syncFolderOf(path, error)) {
        fail("cannot write", path, error);
    }
}

} // namespace

std::string Files::join(std::string_view directory, std::string_view name) {
    return (fs::path(directory) / fs::path(name)).string();
}

bool Files::exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool Files::anythingAt(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool Files::directoryExists(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

void Files::createDirectory(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error || !directoryExists(path)) {
        throw std::runtime_error("cannot create directory " + path + ": " + error.message());
    }
}

std::vector<std::string> Files::listFiles(const std::string& directory) {
    return listFiles(directory, "*");
}

std::vector<std::string> Files::listFiles(const std::string& directory, std::string_view pattern) {
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) {
        throw std::runtime_error("cannot list " + directory + ": " + error.message());
    }
    std::vector<std::string> result;
    for (const auto& entry : it) {
        if (entry.is_regular_file() && matchesPattern(entry.path().filename().string(), pattern)) {
            result.push_back(entry.path().string());
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::string Files::readText(const std::string& path, std::size_t maxBytes) {
    // Not blocking: a pipe with no writer would hold the open forever.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        fail("cannot read", path, errno);
    }
    const auto failAndClose = [&](const std::string& why) {
        ::close(descriptor);
        throw std::runtime_error("cannot read " + path + ": " + why);
    };
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        failAndClose(std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        failAndClose(std::strerror(EISDIR));
    }
    // A device or a pipe may never end (/dev/zero).
    if (!S_ISREG(status.st_mode)) {
        failAndClose("not a regular file");
    }
    const auto tooLarge = [&] { failAndClose("larger than " + sizeText(maxBytes)); };
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        tooLarge();
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            // It may have grown since it was looked at.
            if (text.size() + static_cast<std::size_t>(count) > maxBytes) {
                tooLarge();
            }
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            failAndClose(std::strerror(errno));
        }
    }
    ::close(descriptor);
    return text;
}

std::vector<std::uint8_t> Files::readBytes(const std::string& path, std::size_t maxBytes) {
    const std::string text = readText(path, maxBytes);
    return {text.begin(), text.end()};
}

void Files::writeText(const std::string& path, std::string_view text) {
    writeAtomically(path, text.data(), text.size());
}

void Files::writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Files::remove(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error) {
        throw std::runtime_error("cannot remove " + path + ": " + error.message());
    }
}

void Files::rename(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        fail("cannot rename " + from + " to", to, errno);
    }
}

bool Files::matchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (matchesPattern(name.substr(skip), pattern.substr(1))) {
                return true;
            }
        }
        return false;
    }
    if (name.empty() || (pattern.front() != '?' && pattern.front() != name.front())) {
        return false;
    }
    return matchesPattern(name.substr(1), pattern.substr(1));
}

} // namespace ks

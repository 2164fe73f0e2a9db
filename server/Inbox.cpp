/*
 * Takes uploaded music files into a folder and keeps a map of what the folder holds. An upload
 * passes through store(): room is reserved, a temporary is written, checked and renamed to its
 * final name, and the map is refreshed. The listing calls each run rescan() first, which compares
 * the folder with the map and reads just the files that are new or altered. The index file carries
 * the map from one run to the next. The mutex guards the map, the pending totals and the sequence
 * number, but is not held while an upload is written or parsed.
 */
#include "server/Inbox.h"

#include "data/FileParser.h"
#include "platform/Files.h"
#include "platform/JsonDepth.h"
#include "server/CatalogueCheck.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

constexpr std::string_view prefix = "upload-";
constexpr std::string_view extension = ".msc";
// A leading dot keeps an unfinished file out of every listing.
constexpr std::string_view temporaryPrefix = ".upload-";
constexpr std::string_view indexTemporaryPrefix = ".index-";
// Two servers over one folder may pick the same names in the same second;
// each clash moves on to the next number.
constexpr int maxClashes = 1000;

// Reads errno, so it has to be called straight after the failed call, before any cleanup that
// could overwrite it.
[[noreturn]] void failWith(const std::string& what, const fs::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void writeAll(int fd, std::string_view content, const fs::path& path) {
    // write() may take fewer bytes than asked, so what it took is cut off the front and the rest
    // is offered again.
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        // A signal arrived before anything was written; the same bytes are tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failWith("cannot write", path);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Makes a rename in the folder itself durable, since syncing a file does not cover its directory
// entry. This is best effort: a folder that cannot be opened is passed over.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A complete file in folder from a fresh temporary, synced; gives its path.
std::string writeTemporaryIn(const fs::path& folder, std::string_view stem,
                             std::string_view content) {
    // mkstemp() overwrites the six X's in place, so name holds the real path afterwards. The
    // temporary lies in the target folder because a rename works only within one file system.
    std::string name = (folder / (std::string(stem) + "XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        failWith("cannot create a file in", folder);
    }
    try {
        writeAll(fd, content, name);
        // The data must be on disk before the caller renames the file, or a crash could leave the
        // final name on incomplete content.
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

// "upload-20261223-174501-" for now, UTC: names sort by upload time.
std::string stemOfNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    const auto size = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S-", &utc);
    return std::string(prefix) + std::string(text, size);
}

// Also applied to names read from the index, so an entry for some other file in the folder is not
// taken over.
bool isStoredName(const std::string& name) {
    return name.starts_with(prefix) && name.ends_with(extension);
}

std::string textOf(const Json& entry, const char* member) {
    const auto found = entry.find(member);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : "";
}

} // namespace

Inbox::Inbox(fs::path folder, Capacity capacity) : folder_(std::move(folder)), capacity_(capacity) {
    readIndex();
}

// Stored uploads begin without a dot and so match neither prefix. With no folder, the iterator
// starts at its end and nothing happens.
void Inbox::removeTemporaries() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(temporaryPrefix) || name.starts_with(indexTemporaryPrefix)) {
            fs::remove(entry.path(), error);
        }
    }
}

std::string Inbox::store(std::string_view content) {
    if (content.size() > maxSize) {
        throw RejectedUpload("larger than " + std::to_string(maxSize) + " bytes");
    }
    // Stays outside the try block: when it throws, nothing was reserved, and the handler below
    // would give back room that was never taken.
    reserve(content.size());
    std::string temporary;
    try {
        std::error_code error;
        // The error is dropped here because creating the temporary fails next if there is no
        // folder, and that failure is reported.
        fs::create_directories(folder(), error);
        temporary = writeTemporaryIn(folder(), temporaryPrefix, content);
        // Checked while the file still has its temporary name, so a refused upload never shows up
        // in a listing.
        validate(content, temporary);
        const std::string name = moveIntoPlace(temporary);
        // The room is given back only once the file is in place. Until then a concurrent reserve()
        // may count the upload twice, as pending and as stored, but cannot overlook it.
        const std::lock_guard lock(mutex_);
        --pendingFiles_;
        pendingBytes_ -= content.size();
        rescan();
        return name;
    } catch (...) {
        if (!temporary.empty()) {
            ::unlink(temporary.c_str());
        }
        const std::lock_guard lock(mutex_);
        --pendingFiles_;
        pendingBytes_ -= content.size();
        throw;
    }
}

// Checks and takes the room under one lock, so two simultaneous uploads cannot both claim the last
// place. Uploads still being written count like stored ones.
void Inbox::reserve(std::size_t size) {
    const std::lock_guard lock(mutex_);
    rescan();
    std::uintmax_t bytes = pendingBytes_;
    for (const auto& [name, known] : known_) {
        bytes += known.size;
    }
    // With a limit of 3 files, 2 stored and 1 pending make 3 and the next upload is refused. The
    // byte limit below may be met exactly, since there the new size is already part of the sum.
    if (capacity_.files > 0 && known_.size() + pendingFiles_ >= capacity_.files) {
        throw InboxFull("the inbox holds its limit of " + std::to_string(capacity_.files) +
                        " uploads");
    }
    if (capacity_.bytes > 0 && bytes + size > capacity_.bytes) {
        throw InboxFull("the inbox holds its limit of " + std::to_string(capacity_.bytes) +
                        " bytes");
    }
    ++pendingFiles_;
    pendingBytes_ += size;
}

void Inbox::validate(std::string_view content, const std::string& temporary) {
    // The parser recurses once per level: a deep text is refused unread.
    if (!JsonDepth::withinLimit(content)) {
        throw RejectedUpload("nested deeper than " + std::to_string(JsonDepth::limit) + " levels");
    }
    MusicData music;
    try {
        music = FileParser::load(temporary);
    } catch (const std::runtime_error& error) {
        // The reason names the file; the client knows it as its upload.
        std::string reason = error.what();
        // The temporary's path means nothing to the client and would reveal the server's folders,
        // so a message starting with it has the path swapped for "musicFile".
        if (reason.starts_with(temporary)) {
            reason.replace(0, temporary.size(), "musicFile");
        }
        throw RejectedUpload(reason);
    }
    if (const auto problem = CatalogueCheck::musicProblem(music)) {
        throw RejectedUpload(*problem);
    }
}

// The time is taken once and just the number moves: if "upload-20261223-174501-1.msc" exists, the
// next try ends in "-2.msc". The number starts again at 1 with each Inbox object, so names are
// kept unique by the rename, not by the counter.
std::string Inbox::moveIntoPlace(const std::string& temporary) {
    const std::string stem = stemOfNow();
    for (int clash = 0; clash < maxClashes; ++clash) {
        unsigned number = 0;
        {
            // Held for the increment alone; the rename and the folder sync run without blocking
            // other threads.
            const std::lock_guard lock(mutex_);
            number = ++sequence_;
        }
        const std::string name = stem + std::to_string(number) + std::string(extension);
        const fs::path target = folder() / name;
        // Unlike a plain rename, this never replaces a file already there.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            syncFolder(folder());
            return name;
        }
        // Only a taken name is cured by another number; other errors would come back on each try.
        if (errno != EEXIST) {
            failWith("cannot store", target);
        }
    }
    throw std::runtime_error("no free name in " + folder().string());
}

std::vector<Inbox::Upload> Inbox::uploads() {
    const std::lock_guard lock(mutex_);
    rescan();
    std::vector<Upload> result;
    result.reserve(known_.size());
    for (const auto& [name, known] : known_) {
        result.push_back(known.upload);
    }
    return result;
}

std::size_t Inbox::count() {
    const std::lock_guard lock(mutex_);
    rescan();
    return known_.size();
}

std::uint64_t Inbox::version() {
    const std::lock_guard lock(mutex_);
    rescan();
    return version_;
}

// Builds a fresh map from the folder and swaps it in, so files that are gone drop out by not being
// found. version_ moves and the index is rewritten only if something differs.
void Inbox::rescan() {
    struct stat info {};
    if (::stat(folder().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        // Losing the folder counts as a change only if uploads were known; otherwise version_
        // would move on each call while there is no folder.
        version_ += known_.empty() ? 0 : 1;
        known_.clear();
        return;
    }
    // Every store, rename and removal in the folder moves its time. A change
    // within the same tick as the last look could hide behind it, so only an
    // older time is trusted.
    const auto change =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Say the folder changed at 10.2 s and was scanned at 10.5 s. A call at 10.9 s sees the same
    // time, but it is just 0.7 s old, so the folder is scanned again; at 11.3 s it is 1.1 s old
    // and the scan is skipped.
    if (change == scannedChange_ && now - change > std::chrono::seconds(1)) {
        return;
    }
    // This time was read before the listing, so a file that arrives during the listing gives the
    // folder a later time and is picked up by a following call.
    scannedChange_ = change;
    std::map<std::string, Known> found;
    bool changed = false;
    for (const auto& path : Files::listFiles(folder().string(), "upload-*.msc")) {
        const fs::path file(path);
        const std::string name = file.filename().string();
        std::error_code error;
        const auto size = fs::file_size(file, error);
        const auto time = fs::last_write_time(file, error);
        if (error || !isStoredName(name)) {
            continue;
        }
        const auto known = known_.find(name);
        // Same size and time: the entry is carried over without opening the file, which keeps a
        // scan cheap.
        if (known != known_.end() && known->second.size == size && known->second.time == time) {
            found.insert(*known);
            continue;
        }
        changed = true;
        try {
            found.insert({name, {size, time, describe(file)}});
        } catch (const std::runtime_error&) {
            // Only a hand-edited file fails here; it is left out of the list
            // rather than logged, since this runs on the server's threads and
            // the app's log is the frame loop's alone.
        }
    }
    // A removal shows only in the number: 3 known and 2 found means one has gone. If another file
    // came in its place, changed is already set.
    changed = changed || found.size() != known_.size();
    known_.swap(found);
    if (changed) {
        ++version_;
        writeIndex();
    }
}

// Called from the constructor alone, before other threads can reach the object, so it takes no
// lock. Whatever is missing or malformed here is simply left out, and the next rescan() reads
// those files themselves.
void Inbox::readIndex() {
    const fs::path file = folder() / indexName;
    std::string text;
    try {
        text = Files::readText(file.string());
    } catch (const std::runtime_error&) {
        return; // none yet: the first listing reads the uploads and writes one
    }
    if (!JsonDepth::withinLimit(text)) {
        return;
    }
    // With exceptions turned off, broken text gives a discarded value, which is not an array and
    // so ends the reading below.
    const auto index = Json::parse(text, nullptr, false);
    if (!index.is_array()) {
        return;
    }
    for (const auto& entry : index) {
        const std::string name = textOf(entry, "file");
        const auto size = entry.find("size");
        const auto time = entry.find("time");
        if (!isStoredName(name) || size == entry.end() || !size->is_number_unsigned() ||
            time == entry.end() || !time->is_number_integer()) {
            continue;
        }
        Known known;
        known.size = size->get<std::uintmax_t>();
        // The raw tick count that writeIndex() put out, with no rounding, because rescan()
        // compares file times for exact equality.
        known.time = fs::file_time_type(fs::file_time_type::duration(time->get<std::int64_t>()));
        known.upload = {name, fs::path(name).stem().string(), textOf(entry, "author"),
                        textOf(entry, "name"), textOf(entry, "isfree")};
        known_.insert({name, std::move(known)});
    }
}

// Goes through a temporary and a rename, so a reader finds either the old index or the new one,
// never half of one. rescan() calls it with the mutex held.
void Inbox::writeIndex() const {
    Json index = Json::array();
    for (const auto& [name, known] : known_) {
        index.push_back({{"file", name},
                         {"author", known.upload.author},
                         {"name", known.upload.name},
                         {"isfree", known.upload.isfree},
                         {"size", known.size},
                         {"time", known.time.time_since_epoch().count()}});
    }
    // The index only saves work: a failure to keep it costs the next start
    // a full read and nothing else.
    try {
        const std::string temporary =
            writeTemporaryIn(folder(), indexTemporaryPrefix, index.dump());
        if (::rename(temporary.c_str(), (folder() / indexName).c_str()) != 0) {
            ::unlink(temporary.c_str());
        }
    } catch (const std::runtime_error&) {
    }
}

// Throws for a file that cannot be read or loaded, which rescan() catches. The depth is tested
// again because a file may have reached the folder without passing through store().
Inbox::Upload Inbox::describe(const fs::path& file) {
    const std::string text = Files::readText(file.string());
    if (!JsonDepth::withinLimit(text)) {
        throw std::runtime_error("nested too deep");
    }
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

// Creates the folder as a side effect. An error from that step is not looked at, because the two
// tests that follow decide the answer.
bool Inbox::writable() const {
    std::error_code error;
    fs::create_directories(folder(), error);
    return fs::is_directory(folder(), error) && ::access(folder().c_str(), W_OK) == 0;
}

} // namespace ks

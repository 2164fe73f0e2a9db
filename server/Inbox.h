#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// An upload that is not a music file the app could load and teach; the
// message is the reason, fit to send back.
class RejectedUpload : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An upload the inbox has no room for: it holds as many files or bytes as it
// may. The message is fit to send back.
class InboxFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How much an inbox may hold; 0 is no limit.
struct InboxCapacity {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
};

// The uploads of edited pieces: music files in a folder of their own (the
// folder "inbox" of a catalogue, unless the server is given another), each
// under a name the inbox chose. A stored file is complete
// (written whole, then renamed into place) and is never replaced. Safe to use
// from several threads, and from several servers over the same folder.
//
// What is known of the stored files (author, title) is kept in the folder's
// "index.json", so that listing them after a start reads one file and not
// every upload.
class Inbox {
public:
    static constexpr const char* folderName = "inbox";
    static constexpr const char* indexName = "index.json";
    static constexpr std::size_t maxSize = 2 * 1024 * 1024;

    using Capacity = InboxCapacity;

    struct Upload {
        std::string file; // "upload-20261223-174501-1.msc"
        std::string id;   // the file name without ".msc", a usable piece id
        std::string author;
        std::string name;
        std::string isfree;
    };

    // Reads the index.
    explicit Inbox(std::filesystem::path folder, Capacity capacity = {});

    // Removes the temporaries that a killed run left behind; a running
    // server's own last only while it stores one upload.
    void removeTemporaries() const;

    // Stores a music file and gives its file name. The folder is created on
    // the first upload. Throws RejectedUpload for content that the catalogue
    // check would refuse, InboxFull beyond the capacity, std::runtime_error
    // when the disk refuses (its message names the folder: for the operator,
    // not for the client).
    std::string store(std::string_view content);

    // The stored uploads by file name; the author and title are those of the
    // music file, the title falling back to the id. A file that no longer
    // loads is left out.
    std::vector<Upload> uploads();
    std::size_t count();
    // A number that moves whenever the stored uploads do.
    std::uint64_t version();
    // The time of the latest upload (or removal); 0 without a folder.
    std::time_t lastChange() const;
    // The folder exists, or can be made, and takes new files.
    bool writable() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Known {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        Upload upload;
    };

    std::string writeTemporary(std::string_view content) const;
    static void validate(std::string_view content, const std::string& temporary);
    std::string moveIntoPlace(const std::string& temporary);
    void reserve(std::size_t size);
    // Brings known_ up to the folder's files; the caller holds mutex_.
    void rescan();
    void readIndex();
    void writeIndex() const;
    static Upload describe(const std::filesystem::path& file);

    std::filesystem::path folder_;
    Capacity capacity_;
    unsigned sequence_ = 0;
    // Stored files never change, so what was read of one stays true while its
    // size and time stay.
    std::mutex mutex_;
    std::map<std::string, Known> known_;
    // The folder's time when known_ was last brought up to it.
    std::chrono::nanoseconds scannedChange_{-1};
    std::uint64_t version_ = 0;
    // Uploads between their room being taken and their file being in place.
    std::size_t pendingFiles_ = 0;
    std::uintmax_t pendingBytes_ = 0;
};

} // namespace ks

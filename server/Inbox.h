#pragma once

#include <atomic>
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

// An upload that is not a music file the app could load; the message is the
// reason, fit to send back.
class RejectedUpload : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The uploads of edited pieces: music files in a folder of their own (the
// folder "inbox" of a catalogue, unless the server is given another), each
// under a name the inbox chose. A stored file is complete
// (written whole, then renamed into place) and is never replaced. Safe to use
// from several threads, and from several servers over the same folder.
class Inbox {
public:
    static constexpr const char* folderName = "inbox";
    static constexpr std::size_t maxSize = 2 * 1024 * 1024;

    struct Upload {
        std::string file; // "upload-20261223-174501-1.msc"
        std::string id;   // the file name without ".msc", a usable piece id
        std::string author;
        std::string name;
        std::string isfree;
    };

    explicit Inbox(std::filesystem::path folder);

    // Stores a music file and gives its file name. The folder is created on
    // the first upload. Throws RejectedUpload for content that does not load
    // as a music file, std::runtime_error when the disk refuses.
    std::string store(std::string_view content);

    // The stored uploads by file name; the author and title are those of the
    // music file, the title falling back to the id. A file that no longer
    // loads is left out.
    std::vector<Upload> uploads();
    // The time of the latest upload (or removal); 0 without a folder.
    std::time_t lastChange() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::string writeTemporary(std::string_view content) const;
    void validate(const std::string& temporary) const;
    std::string moveIntoPlace(const std::string& temporary);
    static Upload describe(const std::filesystem::path& file);

    std::filesystem::path folder_;
    std::atomic<unsigned> sequence_{0};
    // Stored files never change, so what was read of one stays true while its
    // size and time stay.
    struct Known {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        Upload upload;
    };
    std::mutex knownMutex_;
    std::map<std::string, Known> known_;
};

} // namespace ks

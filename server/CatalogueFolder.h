#pragma once

#include "server/Inbox.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ks {

// A catalogue on disk: packages.json at the top, the music files (*.msc)
// anywhere below it, and the inbox of uploads. It answers only for what lies
// inside the folder.
class CatalogueFolder {
public:
    // The published catalogue holds the regular entries only (the app hides
    // test entries outside test mode anyway); the test catalogue holds every
    // entry of packages.json and every upload, as test entries of the first
    // package.
    enum class Edition { published, test };

    struct Document {
        std::string body;
        std::time_t modified = 0; // of the newest file it was made from
    };

    // Uploads go to inboxFolder, or to the folder "inbox" inside the
    // catalogue when it is empty (a catalogue installed read-only keeps them
    // elsewhere). Throws std::runtime_error when the folder does not exist,
    // or when its own "inbox" is anything but a real folder: a link there
    // would take uploads, and serve files, outside the catalogue.
    explicit CatalogueFolder(const std::filesystem::path& folder,
                             const std::filesystem::path& inboxFolder = {},
                             Inbox::Capacity inboxCapacity = {});

    // The catalogue with every relative entry url made absolute against
    // baseUrl (scheme and host, no trailing "/"); absolute urls stay. Throws
    // std::runtime_error when packages.json is missing or not JSON.
    Document catalogue(std::string_view baseUrl, Edition edition);

    // The music file that a request path ("/music/a.msc", already
    // percent-decoded; "/inbox/…" names an upload) names, or nothing when the
    // path is not plainly a music file inside the folder or the inbox: "." or ".." segments,
    // backslashes, control characters, empty segments, or a link that leads outside.
    std::optional<std::filesystem::path> musicFile(std::string_view requestPath) const;

    // The music file that an entry's url names when the url is relative (as
    // "music/a.msc" or "/music/a.msc"), by the same rule; nothing for an
    // absolute url, which this folder cannot answer for.
    std::optional<std::filesystem::path> entryFile(std::string_view url) const;

    const std::filesystem::path& root() const { return root_; }
    Inbox& inbox() { return inbox_; }

    // The modification time of a file, 0 when there is none.
    static std::time_t modified(const std::filesystem::path& file);

private:
    // A regular file that relative (already checked to be plain) names below
    // base, links resolved, or nothing.
    static std::optional<std::filesystem::path> fileInside(const std::filesystem::path& base,
                                                           std::string_view relative);

    std::filesystem::path root_;
    // The inbox lies inside the folder, and its files are found from there.
    bool inboxInside_;
    Inbox inbox_;
};

} // namespace ks

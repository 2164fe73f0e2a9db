#pragma once

#include "library/LocalStore.h"
#include "library/ServerDataParser.h"
#include "library/ServerMusic.h"
#include "platform/Routine.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks {

class Web;
struct WebResponse;

// What a catalogue's text gives the library's list.
struct CatalogueRows {
    // The first package's entries to list, in order.
    std::vector<ServerMusic> shown;
    // Entries left out for an id that cannot name a file, in order.
    std::vector<std::string> unusableIds;
};

// A piece could not be stored: no connection, a status other than 200, or a
// body that is not a music file. Nothing was written. what() is the log
// line; learnerText() what the learner is told.
class DownloadError : public std::runtime_error {
public:
    DownloadError(const std::string& logLine, const char* learnerText)
        : std::runtime_error(logLine), learnerText_(learnerText) {}
    const char* learnerText() const { return learnerText_; }

private:
    const char* learnerText_;
};

// Fetches the catalogue and reads it into the rows of the library's list: a
// text of thousands of entries takes longer than a frame lasts, so a large
// one is read on a worker thread while the frames go on.
class CatalogueFeed {
public:
    // Gives the rows, or throws CatalogueError for a text that has none.
    using Reader = std::function<CatalogueRows()>;
    using Arrived = std::function<void(const Reader& rows)>;
    using Failed = std::function<void(const std::string& reason)>;

    // A text up to this size is read in the frame it arrives.
    static constexpr std::size_t readAtOnceBytes = 64 * 1024;

    // The entries of the text's first package; test entries only in test
    // mode. Throws CatalogueError for a text that is no catalogue or has no
    // package.
    static CatalogueRows read(const std::string& text, bool testMode);
    // Logs the url, fetches it and reads the text, a large one on a worker
    // (settled: see Worker); hands the reading to `arrived` on the frame
    // it is done, or to `failed` why no text came (no connection, a status
    // other than 200).
    static Routine fetch(Web& web, std::string url, bool testMode, bool settle, Arrived arrived,
                         Failed failed);

    // How an entry is titled on its row: "author - name", "TEST " first for
    // a test entry.
    static std::string titleOf(const ServerMusic& music);
    static constexpr const char* connectionFailedText =
        "The piece could not be downloaded. Please check the connection and try again.";
    static constexpr const char* pieceGoneText = "The catalogue does not have this piece any more.";

    // Writes the body of a finished download of `url` at `path` once it reads
    // as a music file (LocalStore::writeMusicFile); any other outcome throws
    // DownloadError and writes nothing. Gives the music stored.
    static MusicData savePiece(const std::string& url, const WebResponse& response,
                               const std::string& path);
};

} // namespace ks

#include "library/CatalogueFeed.h"

#include "data/PieceId.h"
#include "platform/Log.h"
#include "platform/Web.h"
#include "platform/Worker.h"

#include <memory>
#include <string>
#include <utility>

namespace ks {

CatalogueRows CatalogueFeed::read(const std::string& text, bool testMode) {
    ServerData data = ServerDataParser::parse(text);
    if (data.packages.empty()) {
        throw CatalogueError("the catalogue has no package");
    }
    // The entries are kept in their own vector, packed in place: a second
    // vector would hold a large catalogue twice over at its peak.
    CatalogueRows rows;
    rows.shown = std::move(data.packages.front().musics);
    auto kept = rows.shown.begin();
    for (ServerMusic& music : rows.shown) {
        if (!testMode && music.isTest != 0) {
            continue;
        }
        if (!PieceId::isUsable(music.id)) {
            rows.unusableIds.push_back(std::move(music.id));
            continue;
        }
        if (&*kept != &music) {
            *kept = std::move(music);
        }
        ++kept;
    }
    rows.shown.erase(kept, rows.shown.end());
    return rows;
}

Routine CatalogueFeed::fetch(Web& web, std::string url, bool testMode, bool settle, Arrived arrived,
                             Failed failed) {
    Log::info(url);
    // Held by the routine: released on every way out, also when it is ended.
    std::unique_ptr<WebRequest> request = web.get(url);
    co_await finished(*request);
    const WebResponse& response = request->response();
    if (response.status != 200 || !response.transferred()) {
        failed(response.transferred() ? "status " + std::to_string(response.status)
                                      : response.error);
        co_return;
    }
    std::string text = response.text();
    // The body is not needed twice while a large catalogue is read.
    request.reset();
    if (text.size() <= readAtOnceBytes) {
        arrived([&text, testMode] { return read(text, testMode); });
        co_return;
    }
    // The parsed catalogue is also let go on the worker.
    Worker<CatalogueRows> reading(
        [text = std::move(text), testMode] { return read(text, testMode); }, settle);
    co_await workDone(reading);
    arrived([&reading] { return reading.take(); });
}

std::string CatalogueFeed::titleOf(const ServerMusic& music) {
    const std::string prefix = music.isTest != 0 ? "TEST " : "";
    if (music.author.empty()) {
        return prefix + music.name;
    }
    if (music.name.empty()) {
        return prefix + music.author;
    }
    return prefix + music.author + " - " + music.name;
}

MusicData CatalogueFeed::savePiece(const std::string& url, const WebResponse& response,
                                   const std::string& path) {
    const std::string failed = "Download failed: " + url + ": ";
    if (!response.transferred()) {
        throw DownloadError(failed + response.error, connectionFailedText);
    }
    if (response.status != 200) {
        const bool gone = response.status == 404 || response.status == 410;
        throw DownloadError(failed + "status " + std::to_string(response.status),
                            gone ? pieceGoneText : connectionFailedText);
    }
    try {
        return LocalStore::writeMusicFile(path, response.text());
    } catch (const std::runtime_error& error) {
        throw DownloadError(failed + "not a music file: " + error.what(), connectionFailedText);
    }
}

} // namespace ks

#include "library/CatalogueFeed.h"

#include "data/PieceId.h"
#include "library/WorkerJob.h"

#include <utility>

namespace ks {

CatalogueRows CatalogueFeed::read(const std::string& text, bool testMode) {
    ServerData data = ServerDataParser::parse(text);
    if (data.packages.empty()) {
        throw CatalogueError("the catalogue has no package");
    }
    CatalogueRows rows;
    for (ServerMusic& music : data.packages.front().musics) {
        if (!testMode && music.isTest != 0) {
            continue;
        }
        if (!PieceId::isUsable(music.id)) {
            rows.unusableIds.push_back(std::move(music.id));
            continue;
        }
        rows.shown.push_back(std::move(music));
    }
    return rows;
}

Routine CatalogueFeed::readLater(std::string text, bool testMode, bool settle, Arrived arrived) {
    if (text.size() <= readAtOnceBytes) {
        arrived([&text, testMode] { return read(text, testMode); });
        co_return;
    }
    // The parsed catalogue is also let go on the worker.
    WorkerJob<CatalogueRows> reading(
        [text = std::move(text), testMode] { return read(text, testMode); }, settle);
    co_await reading.done();
    arrived([&reading] { return reading.take(); });
}

} // namespace ks

/*
 * Drives the library screen with the curl web client against HTTP servers run by the test, where
 * other library tests can use scripted answers. A scene takes its server's base address before it
 * enters, then asks for the catalogue, and taps on the listed rows start previews and downloads.
 * Since answers come in real time, the tests run frames until a condition holds, then check the
 * screen, the log and the stored files.
 */
#include "library/LibraryScene.h"
#include "platform/Log.h"
#include "platform/curl/CurlWeb.h"
#include "platform/curl/HttpTestServer.h"
#include "platform/curl/RawTestServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace ks {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;
using test::LibraryScene;
using Labels = std::vector<std::string>;

// Both limits are below the ten seconds runUntil waits, so a request that hangs fails while the
// test is still watching for it.
std::shared_ptr<Web> curl() {
    CurlWebOptions options;
    options.connectTimeout = 2s;
    options.totalTimeout = 5s;
    return std::make_shared<CurlWeb>(options);
}

// The catalogue server: its catalogue lists one piece per answer that a
// music file's address can give.
class CatalogueServer {
public:
    // The handlers read the status and the catalogue text at each request, through this, so a test
    // can change both after construction. The text is filled in the body because the pieces'
    // addresses need the server to exist already.
    CatalogueServer()
        : server_([this](httplib::Server& server) {
              server.Get("/packages.json", [this](const httplib::Request&, httplib::Response& r) {
                  r.status = catalogueStatus;
                  r.set_content(catalogue_, "application/json");
              });
              route(server, "/pieces/good", 200, LibraryScene::pieceText(2));
              route(server, "/pieces/missing", 404, "Not Found");
              // The body is a valid piece, so the status alone must make the download fail.
              route(server, "/pieces/broken", 500, LibraryScene::pieceText(2));
              // The reverse case: status 200 and a JSON content type, so only the body shows that
              // this is no piece.
              route(server, "/pieces/html", 200, "<html><body>Maintenance</body></html>");
          }) {
        catalogue_ = LibraryScene::catalogue(
            {piece("good"), piece("missing"), piece("broken"), piece("html")});
    }

    std::string base() const { return server_.url(""); }
    ServerMusic piece(const std::string& id) const {
        return {id, "Server", id, "", server_.url("/pieces/" + id), 0};
    }
    // Set before the screen asks.
    int catalogueStatus = 200;
    void list(const std::vector<ServerMusic>& entries) {
        catalogue_ = LibraryScene::catalogue(entries);
    }

private:
    static void route(httplib::Server& server, const std::string& path, int status,
                      std::string body) {
        // Status and body are captured by value, as the handler is called long after route has
        // returned.
        server.Get(path, [status, body](const httplib::Request&, httplib::Response& r) {
            r.status = status;
            r.set_content(body, "application/json");
        });
    }

    // Declared before the server, so it is built first and destroyed last: the handlers never see
    // it gone.
    std::string catalogue_;
    HttpTestServer server_;
};

TEST(LibraryOverHttpTest, PreviewsAndStoresPiecesAndRefusesBadDownloads) {
    CatalogueServer server;
    LogCapture log;
    LibraryScene scene(curl());
    scene.baseUrl = server.base();
    scene.enter();
    // Six labels are the two headings and the four pieces.
    ASSERT_TRUE(scene.runUntil([&] { return scene.labels().size() == 6; }));
    // Without a renderer the list lays its new rows out on the next frame.
    scene.frames(1);
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "Available musics", "Server - good",
                                      "Server - missing", "Server - broken", "Server - html"}));

    scene.tap(scene.row("Server - good").openButton);
    EXPECT_TRUE(scene.runUntil([&] { return !scene.played.empty(); }));
    EXPECT_EQ(Files::readText(scene.previewFile()), LibraryScene::pieceText(2));

    for (const char* id : {"missing", "broken", "html"}) {
        SCOPED_TRACE(id);
        scene.tap(scene.row(std::string("Server - ") + id).secondButton);
        EXPECT_TRUE(scene.runUntil([&] { return !scene.visible("fetching"); }));
        EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
        // A refused download must leave nothing in the music folder, not even part of a file.
        EXPECT_TRUE(Files::listFiles(scene.musicDir()).empty());
        EXPECT_TRUE(scene.visible("dialog"));
        const auto errors = log.errors();
        ASSERT_FALSE(errors.empty());
        // The log gathers errors over the whole loop, so the last one belongs to this piece.
        EXPECT_TRUE(errors.back().starts_with("Download failed: " + server.piece(id).url))
            << errors.back();
        // The dialog is closed before the next round, whose tap goes through the real hit test.
        scene.tap("onOk");
    }

    scene.tap(scene.row("Server - good").secondButton);
    EXPECT_TRUE(scene.runUntil([&] { return scene.engine().screenName() == "Game"; }));
    EXPECT_EQ(Files::readText(scene.stored("m_good.msc")), LibraryScene::pieceText(2));
    EXPECT_TRUE(Files::exists(scene.stored("m_good.msm")));
}

TEST(LibraryOverHttpTest, ARefusedOrFailingCatalogueLeavesTheOwnPieces) {
    std::string closed;
    {
        // The server lives only in this block; its address is kept after it has stopped, so that
        // connecting there fails.
        CatalogueServer gone;
        closed = gone.base();
    }
    CatalogueServer failing;
    failing.catalogueStatus = 500;
    for (const std::string& base : {closed, failing.base()}) {
        SCOPED_TRACE(base);
        LogCapture log;
        LibraryScene scene(curl());
        // Stored before the screen opens, so the own piece is there to be listed when the
        // catalogue fails.
        scene.storePiece("42", MusicMeta{"42", "Bach", "Minuet", 1, 0, 0});
        scene.baseUrl = base;
        scene.enter();
        ASSERT_TRUE(scene.runUntil([&] {
            return scene.downloadState->text == ServerMusicManager::catalogueUnavailableText;
        }));
        // Without a catalogue the "Available musics" heading is missing too, not just its rows.
        EXPECT_EQ(scene.labels(), (Labels{"My musics", "Bach  Minuet"}));
        EXPECT_TRUE(scene.visible("objectToHideOnDownload"));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_TRUE(
            log.errors()[0].starts_with("Catalogue unavailable: " + base + "/packages.json"));
    }
}

// A piece's server that accepts and never answers: the window goes on, the
// fetch can be cancelled, and left alone it ends on the stall limit with the
// connection text, however long the whole request may take.
TEST(LibraryOverHttpTest, AStalledPieceServerNeitherFreezesNorTrapsTheScreen) {
    // Reads the request and then sends nothing, holding the connection until the client closes it
    // or the wait runs out.
    const test::RawTestServer stalled([](int connection) {
        test::RawTestServer::readRequestHead(connection);
        test::RawTestServer::clientClosesWithin(connection, 10);
    });
    CatalogueServer server;
    // The catalogue itself comes from a server that answers; only the piece's address stalls.
    server.list({{"slow", "Server", "slow", "", stalled.url("/slow"), 0}});
    CurlWebOptions options;
    // Sixty seconds is longer than runUntil waits, so the fetch can end in time only through the
    // one-second stall limit.
    options.totalTimeout = 60s;
    options.stalledFor = 1s;
    LogCapture log;
    LibraryScene scene(std::make_shared<CurlWeb>(options));
    scene.baseUrl = server.base();
    scene.enter();
    ASSERT_TRUE(scene.runUntil([&] { return scene.labels().size() == 3; }));
    scene.frames(1);

    scene.tap(scene.row("Server - slow").secondButton);
    // The tap has returned after its two frames with the fetch still open, so the request does not
    // block the frame loop.
    EXPECT_TRUE(scene.visible("fetching"));
    EXPECT_TRUE(scene.runUntil([&] { return !scene.visible("fetching"); }));
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
    EXPECT_TRUE(scene.visible("dialog"));
    EXPECT_EQ(scene.message->text(), CatalogueFeed::connectionFailedText);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors().back().find("too slow"), std::string::npos) << log.errors().back();
    scene.tap("onOk");

    // The second fetch is still open after ten more frames, so it is the cancel that ends it.
    // Unlike the stall, a cancel closes the window within the tap and shows no dialog.
    scene.tap(scene.row("Server - slow").secondButton);
    scene.frames(10);
    EXPECT_TRUE(scene.visible("fetching"));
    scene.tap("cancelFetch");
    EXPECT_FALSE(scene.visible("fetching"));
    EXPECT_FALSE(scene.visible("dialog"));
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
    EXPECT_FALSE(Files::exists(scene.stored("m_slow.msc")));
}

} // namespace
} // namespace ks

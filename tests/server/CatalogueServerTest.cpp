/*
 * Runs the catalogue server in this process on a loopback port and talks to it with a real HTTP
 * client. The fixture writes a catalogue folder plus a file beside it that must stay out of reach,
 * and each test starts its own server on that folder. The tests follow documents from the listed
 * url to the music bytes, then cover refused paths and methods, conditional requests, the access
 * log, and starting and stopping. Log records are also checked on their own, without a server.
 */
#include "server/CatalogueServer.h"

#include "server/CatalogueFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <vector>

namespace ks {
namespace {

namespace fs = std::filesystem;
using test::write;

const std::string kMusic = R"({"id": "a", "notes": []})";
// The word "secret" in it is what the path test searches for in the answers.
const std::string kSecret = R"({"id": "secret"})";

// A catalogue folder with one piece, next to a music file that lies outside
// it and a link from inside the folder to that file.
class CatalogueServerTest : public ::testing::Test {
protected:
    CatalogueServerTest() {
        // The three entries differ in what the server has to do: "a" has a relative url to
        // complete, "b" a full url to leave alone, and "t" is marked as a test and belongs only in
        // the test catalogue.
        write(folder() / "packages.json",
              R"({"packages": [{"id": "p", "name": "P", "musics": [
                    {"id": "a", "author": "", "name": "A", "isfree": "1",
                     "url": "music/a.msc", "isTest": 0},
                    {"id": "b", "url": "https://elsewhere.example/b.msc"},
                    {"id": "t", "url": "music/a.msc", "isTest": 1}]}]})");
        write(folder() / "music" / "a.msc", kMusic);
        write(folder() / "README", "not music");
        write(fs::path(dir.path()) / "secret.msc", kSecret);
        // A link's relative target counts from the folder that holds the link, so from
        // catalogue/music the two steps up reach the file beside the catalogue.
        fs::create_symlink("../../secret.msc", folder() / "music" / "escape.msc");
        fs::create_symlink("a.msc", folder() / "music" / "alias.msc");
    }
    fs::path folder() const { return fs::path(dir.path()) / "catalogue"; }
    httplib::Client client(const CatalogueServer& server) const {
        httplib::Client result("127.0.0.1", server.port());
        result.set_url_encode(false); // the paths go out exactly as written
        return result;
    }

    test::TempDir dir;
};

TEST_F(CatalogueServerTest, ServesTheCatalogueWhoseUrlsFetchTheMusic) {
    // Port 0 lets the system choose a free port, so tests can run side by side; the real number
    // has to be read from port().
    CatalogueServer server(folder(), "127.0.0.1", 0);
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
    auto http = client(server);

    const auto catalogue = http.Get("/packages.json");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    EXPECT_EQ(catalogue->get_header_value("Content-Type"), "application/json");
    const auto musics = nlohmann::json::parse(catalogue->body)["packages"][0]["musics"];
    EXPECT_EQ(musics[0]["url"], server.baseUrl() + "/music/a.msc");
    EXPECT_EQ(musics[1]["url"], "https://elsewhere.example/b.msc");
    EXPECT_EQ(musics[0]["isfree"], "1");

    EXPECT_EQ(musics.size(), 2u) << "the test entry is left out";

    const auto test = http.Get("/packages.json.test");
    ASSERT_TRUE(test);
    EXPECT_EQ(test->status, 200);
    const auto testMusics = nlohmann::json::parse(test->body)["packages"][0]["musics"];
    ASSERT_EQ(testMusics.size(), 3u);
    // The ordinary entries are the same in both documents; the test catalogue only has the test
    // entry in addition.
    EXPECT_EQ(testMusics[0], musics[0]);
    EXPECT_EQ(testMusics[2]["id"], "t");
    EXPECT_EQ(testMusics[2]["url"], server.baseUrl() + "/music/a.msc");

    const std::string url = musics[0]["url"];
    // Cutting off the base url leaves the path, "/music/a.msc", so the request uses exactly what
    // the catalogue hands to a client.
    const auto music = http.Get(url.substr(server.baseUrl().size()));
    ASSERT_TRUE(music);
    EXPECT_EQ(music->status, 200);
    EXPECT_EQ(music->body, kMusic);
    EXPECT_EQ(music->get_header_value("Content-Type"), "application/json");

    const auto alias = http.Get("/music/alias.msc"); // a link that stays inside
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->body, kMusic);
}

TEST_F(CatalogueServerTest, ServesNothingOutsideTheFolder) {
    CatalogueServer server(folder(), "127.0.0.1", 0);
    auto http = client(server);
    const std::string absolute = (fs::path(dir.path()) / "secret.msc").string();
    // The paths climb with plain, percent-encoded and backslash separators, hide behind a zero
    // byte, or follow a link outwards. Some name things inside the folder and are refused all the
    // same: "/music/./a.msc" and "//music/a.msc" are not the plain spelling, and README is no
    // music. The "/%2f" case turns /tmp/x/secret.msc into "/%2ftmp/x/secret.msc", which decodes to
    // an absolute path after the first slash.
    const std::string cases[] = {
        "/../secret.msc",
        "/music/../../secret.msc",
        "/%2e%2e/secret.msc",
        "/music/%2E%2E/%2e%2e/secret.msc",
        "/music%2f..%2f..%2fsecret.msc",
        "/music\\..\\..\\secret.msc",
        "/music%5c..%5c..%5csecret.msc",
        "/music/a.msc%00/../../../secret.msc",
        "/music/./a.msc",
        "//music/a.msc",
        "/music/escape.msc",
        "/music/a.msc/..",
        "/inbox/../../secret.msc",
        "/%2f" + absolute.substr(1),
        "/README",
        "/music/",
        "/missing.msc",
        "relative.msc",
    };
    for (const auto& path : cases) {
        const auto response = http.Get(path);
        ASSERT_TRUE(response) << path;
        // Either status counts as a refusal, since a malformed request may be turned down before
        // any file is looked up.
        EXPECT_TRUE(response->status == 404 || response->status == 400)
            << path << " answered " << response->status;
        // This also fails if an error page repeats a requested path that contains the word.
        EXPECT_EQ(response->body.find("secret"), std::string::npos) << path;
    }
    const auto byAbsolutePath = http.Get("/" + absolute);
    ASSERT_TRUE(byAbsolutePath);
    EXPECT_EQ(byAbsolutePath->status, 404);
}

TEST_F(CatalogueServerTest, TakesGetAndHeadAndPostsOnlyAsUploads) {
    CatalogueServer server(folder(), "127.0.0.1", 0);
    auto http = client(server);
    const auto head = http.Head("/music/a.msc");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());

    const auto post = http.Post("/packages.json", "x", "text/plain");
    const auto put = http.Put("/music/a.msc", kSecret, "application/json");
    const auto remove = http.Delete("/music/a.msc");
    // Each of the three must get an answer, and the answer must be 405 rather than a dropped
    // connection.
    for (const auto* response : {&post, &put, &remove}) {
        ASSERT_TRUE(*response);
        EXPECT_EQ((*response)->status, 405);
    }
    // Neither the PUT, which carried other content, nor the DELETE has touched the file.
    EXPECT_EQ(http.Get("/music/a.msc")->body, kMusic);
}

TEST_F(CatalogueServerTest, ARepeatedFetchOfAnUnchangedDocumentIsA304) {
    CatalogueServer server(folder(), "127.0.0.1", 0);
    auto http = client(server);
    for (const char* path : {"/packages.json", "/packages.json.test", "/music/a.msc"}) {
        const auto first = http.Get(path);
        ASSERT_TRUE(first) << path;
        const std::string tag = first->get_header_value("ETag");
        const std::string modified = first->get_header_value("Last-Modified");
        ASSERT_FALSE(tag.empty()) << path;
        ASSERT_FALSE(modified.empty()) << path;
        // The third case pairs a foreign tag with a matching date and expects the full document:
        // when a tag is sent, the date does not count. The last sends a date older than the file,
        // so the file counts as changed.
        const struct {
            httplib::Headers headers;
            int status;
        } cases[] = {
            {{{"If-None-Match", tag}}, 304},
            {{{"If-Modified-Since", modified}}, 304},
            {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
            {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
        };
        for (const auto& c : cases) {
            const auto again = http.Get(path, c.headers);
            ASSERT_TRUE(again) << path;
            EXPECT_EQ(again->status, c.status) << path << " " << c.headers.begin()->second;
            // A 304 comes without a body, and a 200 must bring one.
            EXPECT_EQ(again->body.empty(), c.status == 304) << path;
            EXPECT_EQ(again->get_header_value("ETag"), tag) << path;
        }
    }
    // A change within the same second still shows: the tag follows the bytes.
    const auto before = http.Get("/music/a.msc");
    // Last-Modified has a resolution of one second, so only the tag can reveal a rewrite as quick
    // as this one.
    write(folder() / "music" / "a.msc", R"({"id": "a", "notes": [{"name": "C4"}]})");
    const auto after =
        http.Get("/music/a.msc", {{"If-None-Match", before->get_header_value("ETag")}});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    EXPECT_NE(after->get_header_value("ETag"), before->get_header_value("ETag"));
}

TEST_F(CatalogueServerTest, LogsEachRequestOnceWithItsOutcome) {
    // The lock is needed because the server calls the logger from its own threads. The mutex and
    // the records are declared before the server, so they are destroyed after it and a late call
    // still finds them.
    std::mutex mutex;
    std::vector<AccessRecord> records;
    CatalogueServer server(folder(), "127.0.0.1", 0, [&](const AccessRecord& record) {
        const std::lock_guard lock(mutex);
        records.push_back(record);
    });
    auto http = client(server);
    const auto catalogue = http.Get("/packages.json");
    ASSERT_TRUE(catalogue);
    // The assertions on responses only ask that an answer arrived; the 404 and the 405 below pass
    // them too.
    ASSERT_TRUE(http.Head("/music/a.msc"));
    ASSERT_TRUE(http.Get("/missing%20piece.msc"));
    ASSERT_TRUE(http.Delete("/music/a.msc"));
    // Stopping first makes sure that the last request has been recorded before the records are
    // counted.
    server.stop();

    const std::lock_guard lock(mutex);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].method, "GET");
    EXPECT_EQ(records[0].path, "/packages.json");
    EXPECT_EQ(records[0].status, 200);
    EXPECT_EQ(records[0].bytes, catalogue->body.size());
    EXPECT_GE(records[0].milliseconds, 0.0);
    EXPECT_EQ(records[1].method, "HEAD");
    // No body went out, so the count is 0 although the file has content.
    EXPECT_EQ(records[1].bytes, 0u);
    EXPECT_EQ(records[2].status, 404);
    // The path is logged in its encoded form, so the space does not split the line into another
    // field.
    EXPECT_NE(records[2].line().find(" 127.0.0.1 GET /missing%20piece.msc 404 "), std::string::npos)
        << records[2].line();
    EXPECT_EQ(records[3].status, 405);
}

TEST(AccessRecord, OneRequestIsOneLineOfSevenFieldsOrOneJsonObject) {
    const struct {
        const char* path;
        const char* logged;
    } cases[] = {
        {"/music/a.msc", "/music/a.msc"},
        {"/a b", "/a%20b"},
        {"/a\nGET /forged 200", "/a%0AGET%20/forged%20200"},
        {"/100%", "/100%25"},
        {"/\xc3\xa9", "/%C3%A9"},
    };
    for (const auto& c : cases) {
        // The time 1766511901 is written as 2025-12-23T17:45:01Z and 1.26 ms is rounded to 1.3.
        // Spaces and line breaks in the path become %20 and %0A, so a request cannot add a log
        // line of its own, and "%" becomes %25 to keep the encoding unambiguous.
        const AccessRecord record{1766511901, "127.0.0.1", "GET", c.path, 200, 12, 1.26, ""};
        EXPECT_EQ(record.line(),
                  std::string("2025-12-23T17:45:01Z 127.0.0.1 GET ") + c.logged + " 200 12 1.3ms")
            << c.path;
        const auto json = nlohmann::json::parse(record.json());
        EXPECT_EQ(record.json().find('\n'), std::string::npos) << c.path;
        EXPECT_EQ(json["status"], 200);
        EXPECT_EQ(json["address"], "127.0.0.1");
    }
    // A problem text is appended after " -- " with its line break encoded. In JSON the string's
    // own escaping does that work, so parsing gives the original text back.
    const AccessRecord failed{0, "::1", "POST", "/test.php", 500, 30, 2, "disk\nfull"};
    EXPECT_TRUE(failed.line().ends_with(" 500 30 2.0ms -- disk%0Afull")) << failed.line();
    EXPECT_EQ(nlohmann::json::parse(failed.json())["problem"], "disk\nfull");
}

TEST_F(CatalogueServerTest, ABrokenCatalogueIsAServerError) {
    write(folder() / "packages.json", "{ not json");
    // Broken JSON does not keep the server from starting; it shows when the document is requested.
    CatalogueServer server(folder(), "127.0.0.1", 0);
    const auto response = client(server).Get("/packages.json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
}

TEST_F(CatalogueServerTest, StopsAndFreesItsPort) {
    int port = 0;
    {
        // The inner scope destroys the first server before its port is used again below.
        CatalogueServer first(folder(), "127.0.0.1", 0);
        port = first.port();
        EXPECT_THROW(CatalogueServer(folder(), "127.0.0.1", port), std::runtime_error);
        first.stop();
        // False means that no response came at all, unlike an error status, which would still be a
        // response.
        EXPECT_FALSE(client(first).Get("/packages.json"));
        first.stop(); // a second stop, and the destructor after it, do nothing
    }
    CatalogueServer again(folder(), "127.0.0.1", port);
    EXPECT_EQ(again.port(), port);
    EXPECT_TRUE(client(again).Get("/packages.json"));
}

TEST_F(CatalogueServerTest, RefusesAMissingFolder) {
    // Unlike a broken packages.json, a missing folder is reported by the constructor.
    EXPECT_THROW(CatalogueServer(folder() / "absent", "127.0.0.1", 0), std::runtime_error);
}

} // namespace
} // namespace ks

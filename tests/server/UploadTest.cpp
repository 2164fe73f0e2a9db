/*
 * Runs the catalogue server inside the test process over a temporary folder, uploads music files
 * to it over HTTP, and compares three views of the result: the answer, the files in the inbox and
 * the catalogues served. A stored upload answers 201 with its new name on the first line of the
 * body, and the tests follow that name to the file, its URL and its entry in the test catalogue.
 * Refused uploads must leave the inbox empty.
 */
#include "server/CatalogueServer.h"

#include "server/CatalogueFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace ks {
namespace {

namespace fs = std::filesystem;
using test::musicText;
using test::upload;
using test::write;

std::string readFile(const fs::path& path) {
    // Binary, so the bytes compare exactly. A missing file reads as empty text and fails the
    // comparison with its content.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in the inbox, temporaries included, its index left out.
std::set<std::string> inboxNames(const fs::path& folder) {
    std::set<std::string> names;
    // Before the first upload there may be no inbox, and iterating over a missing folder would
    // throw.
    if (fs::exists(folder / "inbox")) {
        for (const auto& entry : fs::directory_iterator(folder / "inbox")) {
            names.insert(entry.path().filename().string());
        }
    }
    names.erase(Inbox::indexName);
    return names;
}

// A catalogue folder of one regular piece, with no inbox yet.
class UploadTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the server is already up when the catalogue is
    // written. The tests rely on it finding files that appear later.
    UploadTest() {
        write(folder() / "packages.json",
              R"({"packages": [{"id": "p", "musics": [{"id": "a", "url": "a.msc"}]}]})");
        write(folder() / "a.msc", musicText("", "A"));
    }
    fs::path folder() const { return fs::path(dir.path()); }
    httplib::Client client() const { return httplib::Client("127.0.0.1", server.port()); }
    // Returns a value, so it can only use EXPECT. Without a response it gives a null value of size
    // 0, and the caller's size check fails as well.
    nlohmann::json musics(const std::string& catalogue) {
        const auto response = client().Get(catalogue);
        EXPECT_TRUE(response && response->status == 200) << catalogue;
        return response ? nlohmann::json::parse(response->body)["packages"][0]["musics"]
                        : nlohmann::json();
    }

    test::TempDir dir;
    // Declared after dir, so the folder exists before the server starts and outlives it at the
    // end. Port 0 lets the system choose.
    CatalogueServer server{dir.path(), "127.0.0.1", 0};
};

TEST_F(UploadTest, AStoredUploadIsATestEntryOfTheTestCatalogueOnly) {
    auto http = client();
    // Kept to show at the end that an upload changes the tag; with the same tag, clients would go
    // on using their cached catalogue.
    const auto tagBefore = http.Get("/packages.json.test")->get_header_value("ETag");
    const std::string content = musicText("An Author", "A Title");
    // The file name sent by the client climbs out of the folder; nothing of it may show in the
    // stored name.
    const auto response = upload(http, content, "../../evil.msc");
    ASSERT_TRUE(response);
    ASSERT_EQ(response->status, 201) << response->body;
    const std::string name = response->body.substr(0, response->body.find('\n'));
    EXPECT_TRUE(name.starts_with("upload-") && name.ends_with(".msc")) << name;
    // Exactly one name: no temporary is left beside the stored file.
    EXPECT_EQ(inboxNames(folder()), std::set<std::string>{name});
    EXPECT_EQ(readFile(folder() / "inbox" / name), content);
    EXPECT_EQ(response->get_header_value("Location"), server.baseUrl() + "/inbox/" + name);

    const auto test = musics("/packages.json.test");
    ASSERT_EQ(test.size(), 2u);
    // Drops the four characters of ".msc".
    const std::string id = name.substr(0, name.size() - 4);
    EXPECT_EQ(test[1], (nlohmann::json{{"id", id},
                                       {"author", "An Author"},
                                       {"name", "A Title"},
                                       {"isfree", "1"},
                                       {"url", server.baseUrl() + "/inbox/" + name},
                                       {"isTest", 1}}));
    EXPECT_EQ(http.Get("/inbox/" + name)->body, content);
    EXPECT_EQ(musics("/packages.json").size(), 1u);
    EXPECT_NE(http.Get("/packages.json.test")->get_header_value("ETag"), tagBefore);

    // Without a title the id names the piece.
    ASSERT_EQ(upload(http, R"({"notes": [{"name": "D4", "time": 0, "duration": 1}]})")->status,
              201);
    // Index 2 follows the regular piece and the first upload.
    const auto untitled = musics("/packages.json.test")[2];
    EXPECT_EQ(untitled["name"], untitled["id"]);
    EXPECT_EQ(untitled["author"], "");
}

// As the app serves its bundled catalogue: the folder stays as it is, the
// uploads live elsewhere and are served from there.
TEST_F(UploadTest, AnInboxOutsideTheCatalogueTakesTheUploadsAndServesThem) {
    // Neither of the two folders exists yet, so the server has to make both.
    const fs::path inbox = folder() / "elsewhere" / "Uploads";
    write(folder() / "catalogue" / "packages.json", R"({"packages": [{"id": "p", "musics": []}]})");
    // A server of its own, since the fixture's keeps its inbox inside the catalogue folder.
    CatalogueServer apart(folder() / "catalogue", "127.0.0.1", 0, {}, inbox);
    httplib::Client http("127.0.0.1", apart.port());
    const std::string content = musicText("An Author", "A Title");
    const auto response = upload(http, content);
    ASSERT_TRUE(response);
    ASSERT_EQ(response->status, 201) << response->body;
    const std::string name = response->body.substr(0, response->body.find('\n'));
    EXPECT_EQ(readFile(inbox / name), content);
    EXPECT_FALSE(fs::exists(folder() / "catalogue" / "inbox"));
    const auto test = nlohmann::json::parse(http.Get("/packages.json.test")->body);
    // Index 0, as this catalogue has no regular pieces. The URL keeps /inbox/ whatever the folder
    // is called on disk.
    EXPECT_EQ(test["packages"][0]["musics"][0]["url"], apart.baseUrl() + "/inbox/" + name);
    EXPECT_EQ(http.Get("/inbox/" + name)->body, content);
    EXPECT_EQ(http.Get("/inbox/../packages.json")->status, 404);
}

TEST_F(UploadTest, RefusesWhatIsNoMusicFileAndStoresNothing) {
    // Valid music padded with spaces, which JSON allows after its end, so size alone decides:
    // maxSize bytes are stored, one more is refused with 413.
    const std::string exactlyAtTheLimit = [] {
        std::string text = musicText("", "");
        return text + std::string(Inbox::maxSize - text.size(), ' ');
    }();
    const struct {
        const char* what;
        std::string content;
        int status;
        const char* reason;
    } cases[] = {
        {"not JSON", "{ not json", 400, "musicFile: not valid JSON"},
        {"not an object", "[1, 2]", 400, "musicFile: not a JSON object"},
        {"notes of another type", R"({"notes": 3})", 400, "\"notes\" must be an array"},
        {"a note without its number", R"({"notes": [{"time": "soon"}]})", 400, "\"time\""},
        // What the catalogue check refuses, the inbox refuses.
        {"no notes at all", "{}", 400, "no notes"},
        {"an empty note list", R"({"notes": []})", 400, "no notes"},
        {"a note that is no key", R"({"notes": [{"name": "Q9", "duration": 1}]})", 400,
         "no key from C1 to B6"},
        {"a negative duration", R"({"notes": [{"name": "C4", "duration": -1}]})", 400,
         "negative duration"},
        {"nested beyond the limit",
         R"({"notes": [{"name": "C4"}], "x": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         400, "nested deeper than 64"},
        {"one byte beyond the limit", exactlyAtTheLimit + " ", 413, "larger than"},
        {"far beyond the limit", std::string(3 * Inbox::maxSize, ' '), 413, ""},
    };
    auto http = client();
    for (const auto& c : cases) {
        const auto response = upload(http, c.content);
        ASSERT_TRUE(response) << c.what;
        EXPECT_EQ(response->status, c.status) << c.what << ": " << response->body;
        // An empty reason is found in every body, so the row that has one checks the status alone.
        EXPECT_NE(response->body.find(c.reason), std::string::npos)
            << c.what << ": " << response->body;
        // The answer must not tell the client where the folder lies.
        EXPECT_EQ(response->body.find(folder().string()), std::string::npos) << response->body;
    }
    // Checked before the next upload, which is stored and would hide a leftover.
    EXPECT_TRUE(inboxNames(folder()).empty()) << "no temporary stays behind";

    const auto atTheLimit = upload(http, exactlyAtTheLimit);
    ASSERT_TRUE(atTheLimit);
    EXPECT_EQ(atTheLimit->status, 201);
    EXPECT_EQ(inboxNames(folder()).size(), 1u);
}

TEST_F(UploadTest, RefusesAFormWithoutExactlyOneMusicFilePart) {
    auto http = client();
    const std::string music = musicText("", "");
    // Here "musicFile" is only the file name; the part itself is called "file", and the part's
    // name is what counts.
    const httplib::MultipartFormDataItems wrongName = {{"file", music, "musicFile", ""}};
    const httplib::MultipartFormDataItems twoParts = {{"musicFile", music, "a", ""},
                                                      {"musicFile", music, "b", ""}};
    const httplib::Result responses[] = {
        http.Post("/test.php", music, "application/json"),
        http.Post("/test.php", wrongName),
        http.Post("/test.php", twoParts),
    };
    for (const auto& response : responses) {
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 400);
        EXPECT_NE(response->body.find("musicFile"), std::string::npos);
    }
    EXPECT_TRUE(inboxNames(folder()).empty());
}

// Two servers over one folder pick the same names in the same second; every
// upload must still land whole under a name of its own.
TEST_F(UploadTest, ConcurrentUploadsNeverOverwriteEachOther) {
    CatalogueServer second(dir.path(), "127.0.0.1", 0);
    constexpr int threads = 8;
    constexpr int each = 4;
    std::mutex mutex;
    std::map<std::string, std::string> stored; // name -> content
    int failures = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop changes it while the threads run; the rest is shared by
        // reference and outlives them through the joins below.
        workers.emplace_back([&, t] {
            // Even threads use the first server and odd ones the second, so both write into the
            // same inbox at once.
            httplib::Client http("127.0.0.1", t % 2 == 0 ? server.port() : second.port());
            for (int i = 0; i < each; ++i) {
                // Each content is unique, such as author "t3" with title "1", so a file
                // overwritten by another upload is noticed.
                const std::string content = musicText("t" + std::to_string(t), std::to_string(i));
                const auto response = upload(http, content);
                // Taken only after the upload, so the requests still overlap; it guards both
                // stored and failures.
                const std::lock_guard lock(mutex);
                if (!response || response->status != 201) {
                    ++failures;
                    continue;
                }
                const std::string name = response->body.substr(0, response->body.find('\n'));
                // emplace does not insert a name it already holds, so a name given out twice
                // counts as a failure.
                failures += stored.emplace(name, content).second ? 0 : 1;
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(stored.size(), std::size_t(threads * each));
    std::set<std::string> names;
    for (const auto& [name, content] : stored) {
        names.insert(name);
        EXPECT_EQ(readFile(folder() / "inbox" / name), content) << name;
    }
    // The loop showed that each answered name is on disk; this shows that nothing else is, neither
    // a temporary nor a file no answer named.
    EXPECT_EQ(inboxNames(folder()), names);
    // 1 regular piece and 8 * 4 uploads make 33, so entries from both servers must be listed by
    // the first.
    EXPECT_EQ(musics("/packages.json.test").size(), std::size_t(1 + threads * each));
}

} // namespace
} // namespace ks

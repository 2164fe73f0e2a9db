#include "server/CatalogueServer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace ks {
namespace {

namespace fs = std::filesystem;

const std::string kMusic = R"({"id": "a", "notes": []})";
const std::string kSecret = R"({"id": "secret"})";

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A catalogue folder with one piece, next to a music file that lies outside
// it and a link from inside the folder to that file.
class CatalogueServerTest : public ::testing::Test {
protected:
    CatalogueServerTest() {
        write(folder() / "packages.json",
              R"({"packages": [{"id": "p", "name": "P", "musics": [
                    {"id": "a", "author": "", "name": "A", "isfree": "1",
                     "url": "music/a.msc", "isTest": 0},
                    {"id": "b", "url": "https://elsewhere.example/b.msc"}]}]})");
        write(folder() / "music" / "a.msc", kMusic);
        write(folder() / "README", "not music");
        write(fs::path(dir.path()) / "secret.msc", kSecret);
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

    const auto test = http.Get("/packages.json.test");
    ASSERT_TRUE(test);
    EXPECT_EQ(test->status, 200);
    EXPECT_EQ(test->body, catalogue->body);

    const std::string url = musics[0]["url"];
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
    const char* const cases[] = {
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
        "/README",
        "/music/",
        "/missing.msc",
        "relative.msc",
    };
    for (const char* path : cases) {
        const auto response = http.Get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_TRUE(response->status == 404 || response->status == 400)
            << path << " answered " << response->status;
        EXPECT_EQ(response->body.find("secret"), std::string::npos) << path;
    }
    const auto byAbsolutePath = http.Get("/" + absolute);
    ASSERT_TRUE(byAbsolutePath);
    EXPECT_EQ(byAbsolutePath->status, 404);
}

TEST_F(CatalogueServerTest, TakesOnlyGetAndHead) {
    CatalogueServer server(folder(), "127.0.0.1", 0);
    auto http = client(server);
    const auto head = http.Head("/music/a.msc");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());

    const auto post = http.Post("/packages.json", "x", "text/plain");
    const auto put = http.Put("/music/a.msc", kSecret, "application/json");
    const auto remove = http.Delete("/music/a.msc");
    for (const auto* response : {&post, &put, &remove}) {
        ASSERT_TRUE(*response);
        EXPECT_EQ((*response)->status, 405);
    }
    EXPECT_EQ(http.Get("/music/a.msc")->body, kMusic);
}

TEST_F(CatalogueServerTest, ABrokenCatalogueIsAServerError) {
    write(folder() / "packages.json", "{ not json");
    CatalogueServer server(folder(), "127.0.0.1", 0);
    const auto response = client(server).Get("/packages.json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
}

TEST_F(CatalogueServerTest, StopsAndFreesItsPort) {
    int port = 0;
    {
        CatalogueServer first(folder(), "127.0.0.1", 0);
        port = first.port();
        EXPECT_THROW(CatalogueServer(folder(), "127.0.0.1", port), std::runtime_error);
        first.stop();
        EXPECT_FALSE(client(first).Get("/packages.json"));
        first.stop(); // a second stop, and the destructor after it, do nothing
    }
    CatalogueServer again(folder(), "127.0.0.1", port);
    EXPECT_EQ(again.port(), port);
    EXPECT_TRUE(client(again).Get("/packages.json"));
}

TEST_F(CatalogueServerTest, RefusesAMissingFolder) {
    EXPECT_THROW(CatalogueServer(folder() / "absent", "127.0.0.1", 0), std::runtime_error);
}

} // namespace
} // namespace ks

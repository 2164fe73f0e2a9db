#include "server/CatalogueFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace ks {
namespace {

void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(CatalogueFolder, MakesRelativeUrlsAbsoluteAndKeepsTheRest) {
    const struct {
        const char* url;
        const char* served;
    } cases[] = {
        {"music/a.msc", "http://127.0.0.1:8000/music/a.msc"},
        {"/music/a.msc", "http://127.0.0.1:8000/music/a.msc"},
        {"a.msc", "http://127.0.0.1:8000/a.msc"},
        {"https://elsewhere.example/b.msc", "https://elsewhere.example/b.msc"},
        {"HTTP://elsewhere.example/b.msc", "HTTP://elsewhere.example/b.msc"},
    };
    test::TempDir dir;
    nlohmann::ordered_json musics = nlohmann::ordered_json::array();
    for (const auto& c : cases) {
        musics.push_back({{"id", "x"}, {"url", c.url}, {"extra", 1}});
    }
    musics.push_back({{"id", "no-url"}});
    const nlohmann::ordered_json packages = {
        {"packages", {{{"id", "p"}, {"musics", musics}}, {{"id", "no-musics"}}}}, {"other", 2}};
    write(dir.file("packages.json"), packages.dump());

    const auto served = nlohmann::ordered_json::parse(
        CatalogueFolder(dir.path()).catalogue("http://127.0.0.1:8000"));
    const auto& entries = served["packages"][0]["musics"];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(entries[i]["url"], cases[i].served) << cases[i].url;
        EXPECT_EQ(entries[i]["extra"], 1);
    }
    // Nothing else changes: no member is added to what lacked one.
    auto expected = packages;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected["packages"][0]["musics"][i]["url"] = cases[i].served;
    }
    EXPECT_EQ(served, expected);
}

TEST(CatalogueFolder, RefusesAMissingFolderOrCatalogue) {
    test::TempDir dir;
    EXPECT_THROW(CatalogueFolder(dir.file("absent")), std::runtime_error);
    const CatalogueFolder folder(dir.path());
    EXPECT_THROW(folder.catalogue("http://h"), std::runtime_error);
    write(dir.file("packages.json"), "{ not json");
    EXPECT_THROW(folder.catalogue("http://h"), std::runtime_error);
}

} // namespace
} // namespace ks

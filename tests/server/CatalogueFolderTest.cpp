/*
 * Checks the catalogue that CatalogueFolder serves: urls are made absolute for the given host,
 * test entries are kept or left out by edition, and uploads are added to the test edition. The
 * tests write packages.json and inbox files to a temporary folder, ask for an edition and compare
 * the parsed body. The folder has to exist when the object is constructed, whereas packages.json
 * is needed when a catalogue is asked for.
 */
#include "server/CatalogueFolder.h"

#include "server/CatalogueFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace ks {
namespace {

using Edition = CatalogueFolder::Edition;
using Json = nlohmann::ordered_json;
using test::musicText;
using test::write;

Json served(CatalogueFolder& folder, Edition edition) {
    return Json::parse(folder.catalogue("http://h", edition).body);
}

TEST(CatalogueFolder, MakesRelativeUrlsAbsoluteAndKeepsTheRest) {
    // A url with or without a leading slash gets exactly one slash after the host. One with a
    // scheme stays as it is, in capitals too.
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
    // An entry without a url, and below it a package without musics, show that missing members are
    // tolerated.
    musics.push_back({{"id", "no-url"}});
    // The JSON library turns a braced list of pairs that begin with a string into an object, and
    // other lists into arrays; the number of braces decides which one results.
    const nlohmann::ordered_json packages = {
        {"packages", {{{"id", "p"}, {"musics", musics}}, {{"id", "no-musics"}}}}, {"other", 2}};
    write(dir.file("packages.json"), packages.dump());

    CatalogueFolder folder(dir.path());
    const auto served =
        Json::parse(folder.catalogue("http://127.0.0.1:8000", Edition::published).body);
    EXPECT_EQ(Json::parse(folder.catalogue("http://127.0.0.1:8000", Edition::test).body), served)
        << "no test entries, no uploads: both editions are the same";
    const auto& entries = served["packages"][0]["musics"];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(entries[i]["url"], cases[i].served) << cases[i].url;
        EXPECT_EQ(entries[i]["extra"], 1);
    }
    // Nothing else changes: no member is added to what lacked one.
    auto expected = packages;
    // Starts from the input and replaces the urls alone, so the comparison below catches any other
    // member that was changed, added or dropped.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected["packages"][0]["musics"][i]["url"] = cases[i].served;
    }
    EXPECT_EQ(served, expected);
}

TEST(CatalogueFolder, RefusesAMissingFolderOrCatalogue) {
    test::TempDir dir;
    EXPECT_THROW(CatalogueFolder(dir.file("absent")), std::runtime_error);
    CatalogueFolder folder(dir.path());
    // Constructing the object succeeded without packages.json; the failure comes with the request.
    EXPECT_THROW(folder.catalogue("http://h", Edition::published), std::runtime_error);
    // The same object now meets a damaged file and throws again, instead of serving an empty
    // catalogue.
    write(dir.file("packages.json"), "{ not json");
    EXPECT_THROW(folder.catalogue("http://h", Edition::test), std::runtime_error);
}

TEST(CatalogueFolder, ThePublishedEditionLeavesTestEntriesOut) {
    test::TempDir dir;
    write(dir.file("packages.json"), R"({"packages": [
        {"musics": [{"id": "zero", "isTest": 0}, {"id": "one", "isTest": 1},
                    {"id": "absent"}, {"id": "two", "isTest": 2}, {"id": "minus", "isTest": -1}]},
        {"musics": [{"id": "later", "isTest": 1}, {"id": "kept"}]}]})");
    CatalogueFolder folder(dir.path());
    const auto ids = [&](Edition edition) {
        std::vector<std::string> result;
        // The document is held in a variable because the loop below refers into it; a temporary
        // would be gone before the loop ran.
        const auto catalogue = served(folder, edition);
        for (const auto& package : catalogue["packages"]) {
            for (const auto& music : package["musics"]) {
                result.push_back(music["id"]);
            }
        }
        return result;
    };
    // Values of 1, 2 and -1 all mark a test entry, while 0 and a missing member do not. The rule
    // holds in the second package as well.
    EXPECT_EQ(ids(Edition::published), (std::vector<std::string>{"zero", "absent", "kept"}));
    EXPECT_EQ(ids(Edition::test),
              (std::vector<std::string>{"zero", "one", "absent", "two", "minus", "later", "kept"}));
}

TEST(CatalogueFolder, UploadsJoinTheFirstPackageOfTheTestEdition) {
    // In the rows with an empty or missing package list, the test edition has to create a first
    // package to hold the uploads.
    const struct {
        const char* catalogue;
        std::size_t regular; // entries in the first package before the uploads
    } cases[] = {
        {R"({"packages": [{"id": "p", "musics": [{"id": "a"}]}, {"id": "q"}]})", 1},
        {R"({"packages": [{"id": "p"}]})", 0},
        {R"({"packages": []})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        write(dir.file("packages.json"), c.catalogue);
        // The second upload is written before the first, so the expected order cannot come from
        // the order of writing.
        write(dir.file("inbox/upload-2-1.msc"), musicText("B", "Second"));
        write(dir.file("inbox/upload-1-1.msc"), musicText("A", "First"));
        // This file and the next two must be passed over: one is not JSON, one has a hidden name,
        // and one lacks the inbox's form of name. That leaves two uploads.
        write(dir.file("inbox/upload-3-1.msc"), "{ damaged");
        write(dir.file("inbox/.upload-Xy12ab"), musicText("", "unfinished"));
        write(dir.file("inbox/notes.msc"), musicText("", "not named by the inbox"));
        CatalogueFolder folder(dir.path());
        // The list is copied out of the temporary document, so it stays valid after this line.
        const auto musics = served(folder, Edition::test)["packages"][0]["musics"];
        ASSERT_EQ(musics.size(), c.regular + 2) << c.catalogue;
        EXPECT_EQ(musics[c.regular]["name"], "First");
        EXPECT_EQ(musics[c.regular]["url"], "http://h/inbox/upload-1-1.msc");
        EXPECT_EQ(musics[c.regular + 1]["author"], "B");
        EXPECT_EQ(musics[c.regular + 1]["isTest"], 1);
        // The published edition shows nothing of the uploads and gains no package: {} is served as
        // {}.
        EXPECT_EQ(served(folder, Edition::published), Json::parse(c.catalogue)) << c.catalogue;
    }
}

} // namespace
} // namespace ks

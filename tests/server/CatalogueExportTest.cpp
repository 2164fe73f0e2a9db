/*
 * Checks the export of a catalogue to a folder of static files: two editions of the list with
 * absolute urls, plus the music files they name. The fixture lays out a catalogue whose entries
 * cover the different kinds of url, a test entry, a stray file and one upload stored through
 * Inbox. The tests export it, read back the lists and files, and try target folders that must be
 * refused.
 */
#include "server/CatalogueExport.h"

#include "platform/Files.h"
#include "server/CatalogueFiles.h"
#include "server/Inbox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace ks {
namespace {

using test::musicText;
using test::write;

class CatalogueExportTest : public ::testing::Test {
protected:
    CatalogueExportTest() {
        write(dir.file("catalogue/packages.json"), R"({"packages": [{"id": "p", "musics": [
            {"id": "a", "url": "music/a.msc"},
            {"id": "b", "url": "/deep/b.msc"},
            {"id": "far", "url": "https://cdn.example/far.msc"},
            {"id": "gone", "url": "music/gone.msc"},
            {"id": "t", "url": "music/t.msc", "isTest": 1}]}]})");
        write(dir.file("catalogue/music/a.msc"), musicText("", "A"));
        write(dir.file("catalogue/deep/b.msc"), musicText("", "B"));
        write(dir.file("catalogue/music/t.msc"), musicText("", "T"));
        // No entry refers to this file, so it shows that the export follows the list and does not
        // copy the folder.
        write(dir.file("catalogue/music/stray.msc"), musicText("", "Stray"));
        // The inbox chooses the file name, so it is kept for building the expected url and path.
        upload = Inbox(dir.file("catalogue/inbox")).store(musicText("Me", "Mine"));
    }
    // Joins the urls of the first package in order, with a space after each, the last one
    // included.
    std::string urls(const std::string& file) const {
        std::string all;
        const auto data = nlohmann::json::parse(Files::readText(dir.file(file)));
        for (const auto& music : data["packages"][0]["musics"]) {
            all += music["url"].get<std::string>() + " ";
        }
        return all;
    }
    test::TempDir dir;
    std::string upload;
};

TEST_F(CatalogueExportTest, WritesBothCataloguesWithAbsoluteUrlsAndTheFilesTheyName) {
    // The four files are a, b, t and the upload. "far" lies on another host and "gone" has no
    // file, so neither is counted, though both stay in the lists.
    EXPECT_EQ(CatalogueExport::write(dir.file("catalogue"), "http://cdn.test", dir.file("out")),
              4u);
    EXPECT_EQ(urls("out/packages.json"),
              "http://cdn.test/music/a.msc http://cdn.test/deep/b.msc "
              "https://cdn.example/far.msc http://cdn.test/music/gone.msc ");
    // The test edition has the published entries first, then the test entry, then the upload.
    EXPECT_EQ(urls("out/packages.json.test"),
              "http://cdn.test/music/a.msc http://cdn.test/deep/b.msc "
              "https://cdn.example/far.msc http://cdn.test/music/gone.msc "
              "http://cdn.test/music/t.msc http://cdn.test/inbox/" +
                  upload + " ");
    EXPECT_EQ(Files::readText(dir.file("out/music/a.msc")), musicText("", "A"));
    EXPECT_EQ(Files::readText(dir.file("out/deep/b.msc")), musicText("", "B"));
    EXPECT_EQ(Files::readText(dir.file("out/music/t.msc")), musicText("", "T"));
    EXPECT_EQ(Files::readText(dir.file("out/inbox/" + upload)), musicText("Me", "Mine"));
    EXPECT_FALSE(Files::anythingAt(dir.file("out/music/stray.msc"))) << "no entry names it";

    // Again over the old copy: replaced whole, nothing left half written.
    write(dir.file("catalogue/music/a.msc"), musicText("", "A2"));
    CatalogueExport::write(dir.file("catalogue"), "http://cdn.test", dir.file("out"));
    EXPECT_EQ(Files::readText(dir.file("out/music/a.msc")), musicText("", "A2"));
    // a.msc and t.msc are in this folder and yet 0 is expected, so the pattern stands for names
    // that begin with a dot, not for any name.
    EXPECT_EQ(Files::listFiles(dir.file("out/music"), ".*").size(), 0u);
}

TEST_F(CatalogueExportTest, RefusesACopyInsideTheCatalogue) {
    // The folder itself, with and without a slash at the end, a folder below it, and a path that
    // steps through music and back to catalogue/x.
    for (const char* out : {"catalogue", "catalogue/", "catalogue/site", "catalogue/music/../x"}) {
        EXPECT_THROW(CatalogueExport::write(dir.file("catalogue"), "http://a", dir.file(out)),
                     std::runtime_error)
            << out;
    }
    // The refusal has to come before anything is created in the target.
    EXPECT_FALSE(Files::anythingAt(dir.file("catalogue/site")));
    EXPECT_FALSE(Files::anythingAt(dir.file("catalogue/x")));
    EXPECT_NO_THROW(
        CatalogueExport::write(dir.file("catalogue"), "http://a", dir.file("catalogue-site")))
        << "a sibling whose name begins the same is outside";
}

} // namespace
} // namespace ks

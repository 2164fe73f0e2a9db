/*
 * Exercises the import of a MIDI file into a catalogue folder, against a real temporary folder.
 * For each test the fixture lays down a packages.json and a small tune, the test calls add, and
 * the result is read back from disk through the parser, the JSON library and the folder lookup. An
 * import touches two places, the music file and the list, so the refusal tests check that neither
 * has changed after an error.
 */
#include "server/CatalogueImport.h"

#include "data/FileParser.h"
#include "midifile/MidiFileWriter.h"
#include "platform/Files.h"
#include "server/CatalogueFolder.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace ks {
namespace {

using Json = nlohmann::ordered_json;

// A catalogue of two packages, an entry in each, and a three-note MIDI file.
class CatalogueImportTest : public ::testing::Test {
protected:
    CatalogueImportTest() {
        Files::createDirectory(dir_.file("catalogue"));
        Files::writeText(packagesPath(), original_.dump(4));
        test::MidiFileWriter file;
        // The first number of each note is its MIDI pitch: 67 comes back as G4 in the first test,
        // on the scale where 60 is C4.
        file.track({{60, 0, 96}, {64, 96, 96}, {67, 192, 96}});
        file.save(midi());
    }

    std::string root() const { return dir_.file("catalogue"); }
    std::string packagesPath() const { return Files::join(root(), "packages.json"); }
    std::string midi() const { return dir_.file("tune.mid"); }

    test::TempDir dir_;
    // The members "extra" and "other" mean nothing to the import and are here to show that it
    // carries them over. "taken" sits in the second package, although new pieces go to the first,
    // so that the search for a duplicate id has to cover both.
    const Json original_ = Json::parse(R"({
        "packages": [
            {"id": "first", "name": "First", "musics": [
                {"id": "old", "author": "A", "name": "Old", "isfree": "0", "url": "music/old.msc",
                 "isTest": 1, "extra": [1, 2]}]},
            {"id": "second", "name": "Second", "musics": [
                {"id": "taken", "author": "B", "name": "Taken", "isfree": "1",
                 "url": "https://elsewhere.example/taken.msc", "isTest": 0}]}
        ],
        "other": true
    })");
};

TEST_F(CatalogueImportTest, WritesThePieceAndListsItAtTheEndOfTheFirstPackage) {
    const std::string written =
        CatalogueImport::add(root(), midi(), "new-tune", "Someone", "A Tune");

    EXPECT_EQ(written, Files::join(root(), "music/new-tune.msc"));
    const MusicData music = FileParser::load(written);
    EXPECT_EQ(music.id, "new-tune");
    EXPECT_EQ(music.author, "Someone");
    EXPECT_EQ(music.name, "A Tune");
    EXPECT_EQ(music.isfree, "1");
    ASSERT_EQ(music.notes.size(), 3u);
    EXPECT_EQ(music.notes[2].name, "G4");

    Json expected = original_;
    expected["packages"][0]["musics"].push_back({{"id", "new-tune"},
                                                 {"author", "Someone"},
                                                 {"name", "A Tune"},
                                                 {"isfree", "1"},
                                                 {"url", "music/new-tune.msc"},
                                                 {"isTest", 0}});
    // Parsing and dumping again evens out the white space, while ordered_json keeps the order of
    // members, so a reordered entry would fail here.
    EXPECT_EQ(Json::parse(Files::readText(packagesPath())).dump(), expected.dump());
    // The server finds and serves it.
    EXPECT_EQ(CatalogueFolder(root()).musicFile("/music/new-tune.msc"),
              std::filesystem::path(written));
}

TEST_F(CatalogueImportTest, StartsACatalogueWhereThereIsNone) {
    Files::remove(packagesPath());
    // With {1, 2} the first note, written as 60 (C4), comes out as D4, two semitones higher.
    // Without that argument the first test finds 67 unchanged as G4.
    CatalogueImport::add(root(), midi(), "tune", "Someone", "A Tune", {1, 2});

    const Json catalogue = Json::parse(Files::readText(packagesPath()));
    ASSERT_EQ(catalogue["packages"].size(), 1u);
    EXPECT_EQ(catalogue["packages"][0]["musics"][0]["url"], "music/tune.msc");
    EXPECT_EQ(FileParser::load(Files::join(root(), "music/tune.msc")).notes[0].name, "D4");
}

TEST_F(CatalogueImportTest, RefusesAndWritesNothing) {
    Files::createDirectory(Files::join(root(), "music"));
    // No package lists this file, so only a look at the disk can refuse the id "stray". It is also
    // the one file that the count after each case expects.
    Files::writeText(Files::join(root(), "music/stray.msc"), "{}");
    Files::writeText(dir_.file("text.mid"), "not music");
    const std::string before = Files::readText(packagesPath());
    struct Case {
        const char* what;
        std::string id;
        std::string midi;
        const char* message;
    } cases[] = {
        {"an id listed in another package", "taken", midi(), "already lists"},
        {"an id whose music file exists", "stray", midi(), "exists already"},
        {"an id with an underscore", "a_b", midi(), "cannot be a piece's id"},
        {"an id leaving the folder", "../up", midi(), "cannot be a piece's id"},
        {"an id with a slash", "a/b", midi(), "cannot be a piece's id"},
        {"an empty id", "", midi(), "cannot be a piece's id"},
        {"an id over 100 bytes", std::string(101, 'x'), midi(), "cannot be a piece's id"},
        {"a file that is not MIDI", "fine", dir_.file("text.mid"), "not a MIDI file"},
    };
    for (const Case& c : cases) {
        // A case that imports is reported without ending the loop, so the remaining cases still
        // run. Only runtime_error is caught; another exception type would leave the loop and fail
        // the test.
        try {
            CatalogueImport::add(root(), c.midi, c.id, "Someone", "A Tune");
            ADD_FAILURE() << c.what << ": imported";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.what;
        }
        EXPECT_EQ(Files::readText(packagesPath()), before) << c.what;
        EXPECT_EQ(Files::listFiles(Files::join(root(), "music")).size(), 1u) << c.what;
    }
}

TEST_F(CatalogueImportTest, RefusesAPackagesFileThatIsNoCatalogue) {
    // The texts fail at successive depths: no JSON at all, a top level that is no object, packages
    // that is no array, and musics that is no array.
    for (const char* text :
         {"not json", "[]", R"({"packages": {}})", R"({"packages": [{"musics": 3}]})"}) {
        Files::writeText(packagesPath(), text);
        EXPECT_THROW(CatalogueImport::add(root(), midi(), "tune", "A", "T"), std::runtime_error)
            << text;
        // The music file must not stay behind when the list turns out to be unusable.
        EXPECT_FALSE(Files::anythingAt(Files::join(root(), "music/tune.msc"))) << text;
    }
}

} // namespace
} // namespace ks

#include "data/FileParser.h"

#include "platform/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace ks {
namespace {

class FileParserTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        Files::writeText(path, text);
        return path;
    }

    // The message of the failure of a call, or "" when it did not fail.
    template <typename Call> static std::string failureOf(Call call) {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    test::TempDir dir;
};

TEST_F(FileParserTest, MissingProgressFileGivesNewRecordAndCreatesNothing) {
    const std::string path = dir.file("none.msm");
    const MusicMeta meta = FileParser::loadMeta(path);
    EXPECT_EQ(meta.progress, 1);
    EXPECT_EQ(meta.sliceId, 0);
    EXPECT_EQ(meta.isDone, 0);
    EXPECT_EQ(meta.id, "");
    EXPECT_FALSE(Files::exists(path));
}

TEST_F(FileParserTest, AbsentAndNullMembersKeepNewRecordValues) {
    EXPECT_EQ(FileParser::loadMeta(write("empty.msm", "{}")), MusicMeta{});
    EXPECT_EQ(FileParser::loadMeta(write("null.msm", R"({"progress": null, "id": null})")),
              MusicMeta{});

    const MusicData music = FileParser::load(write(
        "sparse.msc", R"({"notes": [{"name": "C4", "duration": 0.5, "time": 2, "velocity": 1}]})"));
    ASSERT_EQ(music.notes.size(), 1u);
    NoteData expected;
    expected.name = "C4";
    expected.duration = 0.5f;
    expected.time = 2;
    expected.velocity = 1;
    EXPECT_EQ(music.notes[0], expected);
    EXPECT_EQ(music.id, "");
    EXPECT_EQ(music.isfree, "");
}

TEST_F(FileParserTest, MusicFileWithoutNotesLoadsWithNoNotes) {
    const MusicData music =
        FileParser::load(write("bare.msc", R"({"id": "7", "isfree": "maybe"})"));
    EXPECT_EQ(music.id, "7");
    EXPECT_EQ(music.isfree, "maybe");
    EXPECT_TRUE(music.notes.empty());
}

TEST_F(FileParserTest, ReadsAcrossByteOrderMarkUnknownMembersAndIntegralReals) {
    const std::string text = "\xEF\xBB\xBF"
                             R"({"extra": [1, {"x": 2}], "progress": 4.0, "sliceId": -3,
                                 "name": "Dvo\u0159\u00e1k", "isDone": 1})";
    const MusicMeta meta = FileParser::loadMeta(write("bom.msm", text));
    EXPECT_EQ(meta.progress, 4);
    EXPECT_EQ(meta.sliceId, -3);
    EXPECT_EQ(meta.isDone, 1);
    EXPECT_EQ(meta.name, "Dvo\xC5\x99\xC3\xA1k");
}

TEST_F(FileParserTest, SavedMusicLoadsBackEqual) {
    MusicData music;
    music.id = "42";
    music.author = "Anon \"quoted\"";
    music.name = "Ode\nto \xC5\x99";
    music.isfree = "";
    music.notes = {
        {"C4", 0.1f, 0, 0, 0.8f, 1, 3},
        {"", 1.00005f, 12.8f, 4, 1, 0, 0},
        {"A#5", 3.4028235e38f, 1e-45f, -1, -0.5f, 0, 5},
        {"B6", 0.3f, 123456.79f, 2147483647, 1e-7f, 1, -2147483647 - 1},
    };
    const std::string path = dir.file("piece.msc");
    FileParser::save(music, path);
    EXPECT_EQ(FileParser::load(path), music);
}

TEST_F(FileParserTest, FloatsAreWrittenInTheirShortestText) {
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},
        {1.00005f, "1.00005"},
        {12.8f, "12.8"},
        {1.0f, "1.0"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {-0.3f, "-0.3"},
        {16777216.0f, "16777216.0"},
    };
    for (const auto& [value, text] : cases) {
        MusicData music;
        music.notes.push_back({"C1", value, 0, 0, 0, 0, 0});
        const std::string json = FileParser::musicToJson(music);
        EXPECT_NE(json.find(std::string("\"duration\": ") + text + ",\n"), std::string::npos)
            << json;
    }
}

// Random bit patterns catch any float whose shortest text reads back as a
// neighbouring float through the double that the library parses.
TEST_F(FileParserTest, EveryFiniteFloatSurvivesTheFile) {
    std::mt19937 random(20240611);
    MusicData music;
    while (music.notes.size() < 3000) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(value)) {
            music.notes.push_back({"D2", value, -value, 0, value / 3, 0, 0});
        }
    }
    const std::string path = dir.file("random.msc");
    FileParser::save(music, path);
    const MusicData loaded = FileParser::load(path);
    ASSERT_EQ(loaded.notes.size(), music.notes.size());
    for (std::size_t i = 0; i < music.notes.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(loaded.notes[i].duration),
                  std::bit_cast<std::uint32_t>(music.notes[i].duration))
            << music.notes[i].duration;
        ASSERT_EQ(loaded.notes[i], music.notes[i]);
    }
}

TEST_F(FileParserTest, WrittenFilesHoldEveryMemberInRecordOrder) {
    MusicMeta meta;
    meta.id = "9";
    meta.author = "Ann";
    meta.name = "Song";
    EXPECT_EQ(FileParser::metaToJson(meta), R"({
    "id": "9",
    "author": "Ann",
    "name": "Song",
    "progress": 1,
    "sliceId": 0,
    "isDone": 0
})");

    MusicData music;
    music.notes.push_back({"E3", 0.25f, 1.5f, 2, 0.7f, 1, 4});
    EXPECT_EQ(FileParser::musicToJson(music), R"({
    "id": "",
    "author": "",
    "name": "",
    "isfree": "",
    "notes": [
        {
            "name": "E3",
            "duration": 0.25,
            "time": 1.5,
            "skip": 2,
            "velocity": 0.7,
            "isBreak": 1,
            "finger": 4
        }
    ]
})");

    const std::string path = dir.file("meta.msm");
    FileParser::saveMeta(meta, path);
    EXPECT_EQ(Files::readText(path), FileParser::metaToJson(meta));
    EXPECT_EQ(FileParser::loadMeta(path), meta);
}

TEST_F(FileParserTest, MemberOfWrongTypeFailsNamingFileAndMember) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case music[] = {
        {R"({"id": 5})", R"(member "id" must be a string)"},
        {R"({"isfree": true})", R"(member "isfree" must be a string)"},
        {R"({"notes": {}})", R"(member "notes" must be an array)"},
        {R"({"notes": [{}, 3]})", "note 1: must be an object"},
        {R"({"notes": [{"skip": "3"}]})", R"(note 0: member "skip" must be an integer)"},
        {R"({"notes": [{"isBreak": true}]})", R"(note 0: member "isBreak" must be an integer)"},
        {R"({"notes": [{"finger": 1.5}]})", R"(note 0: member "finger" must be an integer)"},
        {R"({"notes": [{"skip": 2147483648}]})", R"(note 0: member "skip" is out of range)"},
        {R"({"notes": [{"skip": -2147483649}]})", R"(note 0: member "skip" is out of range)"},
        {R"({"notes": [{"time": "1"}]})", R"(note 0: member "time" must be a number)"},
        {R"({"notes": [{"velocity": 3.5e38}]})", R"(note 0: member "velocity" is out of range)"},
        {R"({"notes": [{"name": ["C4"]}]})", R"(note 0: member "name" must be a string)"},
    };
    for (const Case& c : music) {
        const std::string path = write("bad.msc", c.text);
        EXPECT_EQ(failureOf([&] { FileParser::load(path); }), path + ": " + c.problem) << c.text;
    }
    const std::string meta = write("bad.msm", R"({"progress": 3000000000})");
    EXPECT_EQ(failureOf([&] { FileParser::loadMeta(meta); }),
              meta + R"(: member "progress" is out of range)");
}

TEST_F(FileParserTest, UnreadableOrNonObjectFilesFailNamingTheFile) {
    const std::string missing = dir.file("missing.msc");
    const std::string broken = write("broken.msc", R"({"notes": [)");
    const std::string list = write("list.msc", "[]");
    const std::string empty = write("empty.msc", "");
    const std::string huge = write("huge.msm", R"({"progress": 1e400})");
    for (const std::string& path : {missing, broken, list, empty, huge}) {
        const std::string message = failureOf([&] { FileParser::load(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    for (const std::string& path : {broken, list, empty, huge}) {
        const std::string message = failureOf([&] { FileParser::loadMeta(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    EXPECT_EQ(failureOf([&] { FileParser::load(list); }), list + ": not a JSON object");
}

TEST_F(FileParserTest, FailedSaveNamesThePath) {
    const std::string blocked = dir.file("no-such-dir/piece.msc");
    EXPECT_NE(failureOf([&] { FileParser::save(MusicData{}, blocked); }).find(blocked),
              std::string::npos);
    EXPECT_NE(failureOf([&] { FileParser::saveMeta(MusicMeta{}, blocked); }).find(blocked),
              std::string::npos);
}

} // namespace
} // namespace ks

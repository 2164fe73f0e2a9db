/*
 * Drives FileParser with real files to pin down how music and progress records become JSON and
 * come back. A test typically writes a text into the fixture's temporary folder, loads it, and
 * compares the record, the failure message or the captured log with an exact expectation. Damaged
 * input has two paths: load and loadMeta throw an error naming the file, while loadMetaOrRecover
 * moves a damaged progress file aside and returns a new record. The saving tests check exact text,
 * float precision and that a refused save leaves the old file alone.
 */
#include "data/FileParser.h"

#include "platform/Files.h"
#include "platform/JsonDepth.h"
#include "platform/Log.h"
#include "support/DeepJson.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

class FileParserTest : public ::testing::Test {
protected:
    // Returns the path so that the call can stand inside a load. Writing a name again replaces its
    // text, which the loops over bad inputs rely on.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        Files::writeText(path, text);
        return path;
    }

    // The message of the failure of a call, or "" when it did not fail.
    template <typename Call> static std::string failureOf(Call call) {
        // An exception of a type other than std::runtime_error escapes and fails the test, so
        // these checks pin the type as well.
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
    // A null counts as absent, even for progress, where a string such as "4" is refused.
    EXPECT_EQ(FileParser::loadMeta(write("null.msm", R"({"progress": null, "id": null})")),
              MusicMeta{});

    const MusicData music = FileParser::load(write(
        "sparse.msc", R"({"notes": [{"name": "C4", "duration": 0.5, "time": 2, "velocity": 1}]})"));
    ASSERT_EQ(music.notes.size(), 1u);
    // Sets just the four members the file holds, so the comparison also shows that skip, isBreak
    // and finger keep their defaults.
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
    // A real without a fraction passes as an integer: 4.0 gives 4, while 1.5 for a note's finger
    // is refused.
    EXPECT_EQ(meta.progress, 4);
    EXPECT_EQ(meta.sliceId, -3);
    EXPECT_EQ(meta.isDone, 1);
    // U+0159 becomes the UTF-8 bytes C5 99 and U+00E1 becomes C3 A1.
    EXPECT_EQ(meta.name, "Dvo\xC5\x99\xC3\xA1k");
}

TEST_F(FileParserTest, SavedMusicLoadsBackEqual) {
    MusicData music;
    music.id = "42";
    music.author = "Anon \"quoted\"";
    music.name = "Ode\nto \xC5\x99";
    music.isfree = "";
    // The values sit at the edges: the largest float, the smallest positive one (1e-45f) and both
    // ends of int. The lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an
    // int.
    music.notes = {
        {"C4", 0.1f, 0, 0, 0.8f, 1, 3},
        {"", 1.00005f, 12.8f, 4, 1, 0, 0},
        {"A#5", 3.4028235e38f, 1e-45f, -1, -0.5f, 0, 5},
        {"B6", 0.3f, 123456.79f, 2147483647, 1e-7f, 1, -2147483647 - 1},
        // Their shortest texts lie so close to a midpoint between two floats
        // that the double nearest to the text sits on the midpoint.
        {"G2", std::bit_cast<float>(0x15ae43fdu), std::bit_cast<float>(0x95ae43fdu), 0, 1, 0, 0},
    };
    const std::string path = dir.file("piece.msc");
    FileParser::save(music, path);
    EXPECT_EQ(FileParser::load(path), music);
}

TEST_F(FileParserTest, FloatsAreWrittenInTheirShortestText) {
    // Whole numbers keep ".0", and very large or tiny ones use an exponent. 1.00005 must not show
    // the extra digits of the double it widens to.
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
        // The ",\n" closes the match: without it "0.1" would also be found in 0.10000000149. It is
        // there because time follows duration in each note.
        EXPECT_NE(json.find(std::string("\"duration\": ") + text + ",\n"), std::string::npos)
            << json;
    }
}

// Random bit patterns catch any float whose shortest text reads back as a
// neighbouring float through the double that the library parses.
TEST_F(FileParserTest, EveryFiniteFloatSurvivesTheFile) {
    std::mt19937 random(20240611);
    MusicData music;
    // Counts accepted notes, not draws, so patterns skipped as NaN or infinity do not shrink the
    // sample.
    while (music.notes.size() < 3000) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // save refuses NaN and infinity, so one such value would stop the whole test. Negating a
        // finite value or dividing it by 3 keeps it finite.
        if (std::isfinite(value)) {
            music.notes.push_back({"D2", value, -value, 0, value / 3, 0, 0});
        }
    }
    const std::string path = dir.file("random.msc");
    FileParser::save(music, path);
    const MusicData loaded = FileParser::load(path);
    ASSERT_EQ(loaded.notes.size(), music.notes.size());
    for (std::size_t i = 0; i < music.notes.size(); ++i) {
        // Compares bits because == treats 0.0 and -0.0 as equal and would miss a lost sign.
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
    // The raw literal fixes the layout too: four spaces per level, members in this order and no
    // line break after the last brace.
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
    // Notes count from 0 and an empty note is accepted, so [{}, 3] fails at note 1. 2147483648 and
    // -2147483649 lie one step outside int. 3.5e38 fits a double but exceeds the largest float,
    // about 3.4028235e38.
    const Case music[] = {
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

// Nothing interprets these members, so a value of another type must not make
// the piece unopenable.
TEST_F(FileParserTest, UninterpretedMembersOfAnotherTypeAreReportedAndRead) {
    LogCapture log;
    const std::string musicPath = write("odd.msc", R"({"id": 7, "author": [1, "x"],
        "name": {"a": 1.5}, "isfree": true, "notes": [{"name": "C4"}]})");
    const MusicData music = FileParser::load(musicPath);
    EXPECT_EQ(music.id, "7");
    // An array or an object is not written out as text: it could be any size.
    EXPECT_EQ(music.author, "");
    EXPECT_EQ(music.name, "");
    EXPECT_EQ(music.isfree, "true");
    EXPECT_EQ(music.notes.size(), 1u);
    // The whole list is compared, so an extra error fails as well. The messages come in the order
    // id, author, name, isfree.
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  musicPath + R"(: member "id" is not a string; read as the text 7)",
                  musicPath + R"(: member "author" is not a string; ignored)",
                  musicPath + R"(: member "name" is not a string; ignored)",
                  musicPath + R"(: member "isfree" is not a string; read as the text true)"}));

    log.clear();
    // A wrong type in progress is a failure, but sliceId and isDone fall back to 0: the text "2"
    // is not converted and 0.5 is not rounded.
    const std::string metaPath =
        write("odd.msm", R"({"id": 9, "progress": 5, "sliceId": "2", "isDone": 0.5})");
    const MusicMeta meta = FileParser::loadMeta(metaPath);
    EXPECT_EQ(meta.id, "9");
    EXPECT_EQ(meta.progress, 5);
    EXPECT_EQ(meta.sliceId, 0);
    EXPECT_EQ(meta.isDone, 0);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                metaPath + R"(: member "id" is not a string; read as the text 9)",
                                metaPath + R"(: member "sliceId" must be an integer; ignored)",
                                metaPath + R"(: member "isDone" must be an integer; ignored)"}));
}

TEST_F(FileParserTest, NanOrInfinityIsNotSavedAndNamesTheNoteAndMember) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        NoteData note;
        // No path in front, unlike the load failures: save and musicToJson must give the same
        // message, and musicToJson is given no file.
        const char* problem;
    };
    const Case cases[] = {
        {{"C4", nan, 0, 0, 1, 0, 0}, R"(note 1: member "duration" is nan, not a finite number)"},
        {{"C4", 1, infinity, 0, 1, 0, 0}, R"(note 1: member "time" is inf, not a finite number)"},
        {{"C4", 1, 0, 0, -infinity, 0, 0},
         R"(note 1: member "velocity" is -inf, not a finite number)"},
    };
    // Old content to be found again at the end, which shows that a refused save leaves the
    // existing file as it was.
    const std::string path = write("kept.msc", "old");
    for (const Case& c : cases) {
        MusicData music;
        // A good note goes first, so the bad one must be reported as note 1 and not 0.
        music.notes = {NoteData{"D4", 1, 0, 0, 1, 0, 0}, c.note};
        EXPECT_EQ(failureOf([&] { FileParser::save(music, path); }), c.problem);
        EXPECT_EQ(failureOf([&] { FileParser::musicToJson(music); }), c.problem);
    }
    EXPECT_EQ(Files::readText(path), "old");
}

TEST_F(FileParserTest, FolderOrDanglingLinkIsAnUnreadableFileNotAMissingOne) {
    const std::string folder = dir.file("folder.msm");
    const std::string dangling = dir.file("dangling.msm");
    Files::createDirectory(folder);
    // The target is never created. A check that follows links would see nothing here and take the
    // file for missing, which for loadMeta would mean a new record instead of a failure.
    std::filesystem::create_symlink(dir.file("gone.msm"), dangling);
    for (const std::string& path : {folder, dangling}) {
        const std::string expected = "cannot read " + path + ": ";
        // rfind from position 0 can match just at the start, so 0 means the message begins with
        // the expected text. The reason after it is left open.
        EXPECT_EQ(failureOf([&] { FileParser::loadMeta(path); }).rfind(expected, 0), 0u) << path;
        EXPECT_EQ(failureOf([&] { FileParser::load(path); }).rfind(expected, 0), 0u) << path;
    }
}

TEST_F(FileParserTest, RecoveringLoadSetsADamagedFileAsideAndGoesOn) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case damaged[] = {
        {R"({"progress": 4, "na)", "not valid JSON"},
        {R"({"progress": "4"})", R"(member "progress" must be an integer)"},
        {R"({"progress": 3000000000})", R"(member "progress" is out of range)"},
        {"[4]", "not a JSON object"},
    };
    for (const Case& c : damaged) {
        LogCapture log;
        const std::string path = write("m_7.msm", c.text);
        EXPECT_EQ(FileParser::loadMetaOrRecover(path), MusicMeta{}) << c.text;
        EXPECT_FALSE(Files::anythingAt(path));
        // The same name is used in each round, so this also shows that a newer damaged file
        // replaces the copy kept before.
        EXPECT_EQ(Files::readText(path + ".damaged"), c.text);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(c.problem), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find("kept as " + path + ".damaged"), std::string::npos);
    }

    LogCapture log;
    // A folder cannot be read at all, which is not treated as damage: it yields a new record and
    // one error but stays where it is.
    const std::string folder = dir.file("folder.msm");
    Files::createDirectory(folder);
    EXPECT_EQ(FileParser::loadMetaOrRecover(folder), MusicMeta{});
    EXPECT_TRUE(Files::directoryExists(folder));
    EXPECT_FALSE(Files::anythingAt(folder + ".damaged"));
    EXPECT_EQ(log.errors().size(), 1u);

    log.clear();
    MusicMeta good;
    good.id = "3";
    good.progress = 12;
    const std::string path = dir.file("good.msm");
    FileParser::saveMeta(good, path);
    EXPECT_EQ(FileParser::loadMetaOrRecover(path), good);
    EXPECT_EQ(FileParser::loadMetaOrRecover(dir.file("new.msm")), MusicMeta{});
    EXPECT_FALSE(Files::anythingAt(dir.file("new.msm")));
    EXPECT_TRUE(log.lines().empty());
}

// Nesting the library would recurse through long after it parsed (writing a
// lenient member's text, freeing the tree) is refused before anything is built.
TEST_F(FileParserTest, NestingBeyondTheLimitIsADamagedFile) {
    const std::string deep = test::deeplyNested(test::crashingDepth);
    // The record's own object takes one level, so a value of limit - 1 levels brings the file
    // exactly to the limit.
    const std::string limit = test::deeplyNested(JsonDepth::limit - 1);
    const std::string refused = ": nested deeper than 64 levels";
    const std::string music = write("deep.msc", R"({"id": )" + deep + R"(, "notes": []})");
    EXPECT_EQ(failureOf([&] { FileParser::load(music); }), music + refused);
    const std::string meta = write("deep.msm", R"({"progress": 3, "name": )" + deep + "}");
    EXPECT_EQ(failureOf([&] { FileParser::loadMeta(meta); }), meta + refused);
    {
        // The failed loadMeta above left the file in place, so the recovering load can now move
        // it.
        LogCapture log;
        EXPECT_EQ(FileParser::loadMetaOrRecover(meta), MusicMeta{});
        EXPECT_TRUE(Files::exists(meta + ".damaged"));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(refused), std::string::npos) << log.errors()[0];
    }
    // The deepest a file may nest (the value one below its object) still reads.
    const std::string shallow = write("limit.msm", R"({"progress": 3, "name": )" + limit + "}");
    EXPECT_EQ(FileParser::loadMeta(shallow).progress, 3);
}

TEST_F(FileParserTest, UnreadableOrNonObjectFilesFailNamingTheFile) {
    const std::string missing = dir.file("missing.msc");
    const std::string broken = write("broken.msc", R"({"notes": [)");
    const std::string list = write("list.msc", "[]");
    const std::string empty = write("empty.msc", "");
    // 1e400 is valid JSON grammar but lies beyond the largest double, about 1.8e308. load must
    // fail on it too, although music has no progress member.
    const std::string huge = write("huge.msm", R"({"progress": 1e400})");
    for (const std::string& path : {missing, broken, list, empty, huge}) {
        const std::string message = failureOf([&] { FileParser::load(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    // The missing file is left out because loadMeta answers it with a new record.
    for (const std::string& path : {broken, list, empty, huge}) {
        const std::string message = failureOf([&] { FileParser::loadMeta(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    EXPECT_EQ(failureOf([&] { FileParser::load(list); }), list + ": not a JSON object");
    EXPECT_EQ(failureOf([&] { FileParser::load(dir.path()); }),
              "cannot read " + dir.path() + ": Is a directory");
}

TEST_F(FileParserTest, FailedSaveNamesThePath) {
    // The parent folder does not exist and saving does not create it, so the write must fail.
    const std::string blocked = dir.file("no-such-dir/piece.msc");
    EXPECT_NE(failureOf([&] { FileParser::save(MusicData{}, blocked); }).find(blocked),
              std::string::npos);
    EXPECT_NE(failureOf([&] { FileParser::saveMeta(MusicMeta{}, blocked); }).find(blocked),
              std::string::npos);
}

} // namespace
} // namespace ks

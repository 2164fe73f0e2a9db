/*
 * Checks how a lesson advances through a piece: where the piece is cut into slices, which part is
 * practised at a given progress, and when that progress reaches the file on disk. Building a
 * LearningManager already finds the cuts, lowers skips in the piece passed to it and opens the
 * first part, so the tests put the piece and any progress file in place beforehand. Results are
 * then read from the returned parts, the captured log, the piece itself and the file. The closing
 * test compares break finding with a plain step-by-step reference on random pieces, down to the
 * log lines.
 */
#include "lesson/LearningManager.h"

#include "data/FileParser.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ks {
namespace {

// A piece of `count` notes; `marked` notes begin slices, `skips` set skip counts.
MusicData piece(int count, const std::vector<int>& marked = {},
                const std::vector<std::pair<int, int>>& skips = {}) {
    // Indexes in marked and skips must lie below count, since the subscripts below are unchecked.
    // Notes that are not listed keep a mark and a skip of 0.
    MusicData music;
    music.notes.resize(count, NoteData{"C4", 0.5f, 0, 0, 1, 0, 0});
    for (int i = 0; i < count; ++i) {
        music.notes[i].time = 0.5f * i;
    }
    for (int note : marked) {
        music.notes[note].isBreak = 1;
    }
    for (const auto& [note, skip] : skips) {
        music.notes[note].skip = skip;
    }
    return music;
}

// GoogleTest builds a new fixture for each test, so files and captured log lines do not carry over
// from one test to the next. No progress file exists until a test stores one.
class LearningManagerTest : public ::testing::Test {
protected:
    void storeProgress(int progress) {
        MusicMeta meta;
        meta.progress = progress;
        FileParser::saveMeta(meta, metaPath);
    }
    // Reads the file anew, so it shows what was really written and not what a manager holds in
    // memory.
    MusicMeta stored() const { return FileParser::loadMeta(metaPath); }

    // Searches info lines alone, in the order they were logged; failed saves are reported through
    // log.errors() instead.
    std::vector<std::string> logLines(const std::string& prefix) const {
        std::vector<std::string> result;
        for (const std::string& line : log.infos()) {
            if (line.starts_with(prefix)) {
                result.push_back(line);
            }
        }
        return result;
    }

    // Must stay above metaPath, whose initialiser calls dir.file(): members are initialised in the
    // order they are declared.
    test::TempDir dir;
    const std::string metaPath = dir.file("piece.msm");
    LogCapture log;
};

TEST_F(LearningManagerTest, CutPositionsAreStartMarkedNotesAndEnd) {
    struct Case {
        int count;
        std::vector<int> marked;
        std::vector<std::string> breaks;
    };
    // The start and the end are listed even where they coincide with another cut: a marked first
    // note gives 0 twice, and a piece without notes gives 0 for both.
    const Case cases[] = {
        {8, {}, {"breaks=0", "breaks=8"}},
        {30, {10, 20}, {"breaks=0", "breaks=10", "breaks=20", "breaks=30"}},
        {10, {0, 5}, {"breaks=0", "breaks=0", "breaks=5", "breaks=10"}},
        {0, {}, {"breaks=0", "breaks=0"}},
    };
    for (const Case& c : cases) {
        log.clear();
        MusicData music = piece(c.count, c.marked);
        LearningManager manager(music, std::nullopt);
        EXPECT_EQ(logLines("breaks="), c.breaks) << c.count << " notes";
        // The line is logged once per note, even though no note here has a skip to count down.
        EXPECT_EQ(logLines("decreaseSkips").size(), static_cast<std::size_t>(c.count));
    }
}

TEST_F(LearningManagerTest, PartCoversSliceAndOverlapUntilNextSliceTakesOver) {
    MusicData music = piece(30, {10, 20});
    LearningManager manager(music, std::nullopt);
    struct Case {
        int progress;
        // With -1 the manager picks the start from the cuts; any other value here is taken as the
        // first note of the part.
        int start;
        LearningPart part;
    };
    // A slice runs two notes past its closing cut, except at the end of the piece. With cuts 0,
    // 10, 20 and 30, progress 12 still belongs to the first slice, and 13 moves on to the one from
    // note 10. The third member counts from the part's start to the slice's end: 20 + 2 - 10 = 12
    // for the middle slice, 30 - 20 = 10 for the last, and 20 + 2 - 0 = 22 when the start is
    // forced to 0.
    const Case cases[] = {
        {1, -1, {0, 1, 12}},    {12, -1, {0, 12, 12}},  {13, -1, {10, 13, 12}},
        {22, -1, {10, 22, 12}}, {23, -1, {20, 23, 10}}, {30, -1, {20, 30, 10}},
        {32, -1, {20, 32, 10}}, {17, 0, {0, 17, 22}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.createLearningPart(c.progress, c.start), c.part) << c.progress;
        EXPECT_EQ(manager.getLastLearningPart(), c.part);
    }
    // The last slice also accepts two steps past its end, up to 32. At 33 no slice is left, and
    // the failed call must leave the last part as it was.
    EXPECT_EQ(manager.createLearningPart(33, -1), std::nullopt);
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 17, 22}));
}

TEST_F(LearningManagerTest, MarkedFirstNoteMakesAnOverlapOnlyFirstSlice) {
    MusicData music = piece(10, {0, 5});
    LearningManager manager(music, std::nullopt);
    // The cuts are 0, 0, 5 and 10, so the first slice is empty but for its overlap and ends at 0 +
    // 2. From progress 3 the slice up to note 5 takes over, ending at 5 + 2 = 7.
    EXPECT_EQ(manager.createLearningPart(1, -1), (LearningPart{0, 1, 2}));
    EXPECT_EQ(manager.createLearningPart(2, -1), (LearningPart{0, 2, 2}));
    EXPECT_EQ(manager.createLearningPart(3, -1), (LearningPart{0, 3, 7}));
}

TEST_F(LearningManagerTest, SkipIsShortenedToEndAtTheCutsOverlap) {
    struct Case {
        std::vector<int> marked;
        std::vector<std::pair<int, int>> skips;
        int loweredNote;
        int skipAfter;
        std::vector<std::string> fixLines;
        int progressFrom5;
    };
    // From progress p the next one is p + 1 + the skip of note p, and it may not pass a cut by
    // more than two. With a cut at 7 and skip 4 on note 5, the jump would reach 10; lowering the
    // skip by 1 makes it 9. With the cut at 8, 10 is just allowed and nothing is logged. In the
    // last case both skips span the cut at 6, so both are lowered.
    const Case cases[] = {
        {{7}, {{5, 4}}, 5, 3, {"fixSkip index=5  diff=1"}, 9},
        {{8}, {{5, 4}}, 5, 4, {}, 10},
        {{5}, {{5, 3}}, 5, 1, {"fixSkip index=5  diff=2"}, 7},
        {{6}, {{4, 4}, {5, 9}}, 5, 2, {"fixSkip index=4  diff=1", "fixSkip index=5  diff=7"}, 8},
    };
    for (const Case& c : cases) {
        log.clear();
        storeProgress(5);
        MusicData music = piece(12, c.marked, c.skips);
        LearningManager manager(music, metaPath);
        EXPECT_EQ(logLines("fixSkip"), c.fixLines);
        EXPECT_EQ(music.notes[c.loweredNote].skip, c.skipAfter);
        EXPECT_EQ(manager.increaseProgress()->endPos, c.progressFrom5);

        // The lowered skips now end exactly at the overlap, so finding breaks again must have
        // nothing left to shorten.
        const MusicData treated = music;
        manager.findBreaks(music);
        EXPECT_EQ(music, treated) << "a second pass changed a skip";
    }
}

TEST_F(LearningManagerTest, SkipAddsLogLineWithItsJumpLength) {
    MusicData music = piece(12, {}, {{5, 4}});
    LearningManager manager(music, std::nullopt);
    EXPECT_EQ(logLines("addSkip"), (std::vector<std::string>{"addSkip index=5  skip=5"}));
}

TEST_F(LearningManagerTest, SkipPastTheLastNoteStopsAtTheEndThenPieceIsLearned) {
    storeProgress(8);
    MusicData music = piece(10, {}, {{8, 5}});
    LearningManager manager(music, metaPath);
    // The jump from 8 would reach 8 + 1 + 5 = 14 and is capped at the 10 notes of the piece.
    EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 10, 10}));
    EXPECT_EQ(logLines("currProgress="), (std::vector<std::string>{"currProgress=10   count=10"}));
    EXPECT_EQ(stored().progress, 10);

    // One step past the last note marks the piece as learned: no part is returned, 11 is stored,
    // and further calls stay at 11.
    EXPECT_EQ(manager.increaseProgress(), std::nullopt);
    EXPECT_EQ(stored().progress, 11);
    EXPECT_EQ(stored().isDone, 1);
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 10, 10}));
    EXPECT_EQ(manager.increaseProgress(), std::nullopt);
    EXPECT_EQ(stored().progress, 11);
}

TEST_F(LearningManagerTest, StoredProgressIsBroughtIntoThePiece) {
    // Progress is held between 1 and the note count when a part is opened, while readProgress()
    // still returns the raw stored number.
    const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {4, 4}, {8, 8}, {9, 8}, {99, 8}};
    for (const auto& [storedValue, opened] : cases) {
        storeProgress(storedValue);
        MusicData music = piece(8);
        LearningManager manager(music, metaPath);
        EXPECT_EQ(manager.readProgress(), storedValue);
        EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, opened, 8})) << storedValue;
    }
}

TEST_F(LearningManagerTest, WithoutProgressFileTheLessonStartsAtOneAndFirstSaveCreatesIt) {
    MusicData music = piece(10);
    LearningManager manager(music, metaPath);
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 1, 10}));
    manager.increaseProgress();
    EXPECT_EQ(logLines("progress save "), (std::vector<std::string>{"progress save " + metaPath +
                                                                    R"(  {
    "id": "",
    "author": "",
    "name": "",
    "progress": 2,
    "sliceId": 0,
    "isDone": 0
})"}));
    // The logged text must match the file character for character, including the lack of a final
    // newline.
    EXPECT_EQ("progress save " + metaPath + "  " + Files::readText(metaPath),
              logLines("progress save ").at(0));
}

TEST_F(LearningManagerTest, WithoutPathNothingIsReadOrSaved) {
    MusicData music = piece(3);
    LearningManager manager(music, std::nullopt);
    EXPECT_EQ(manager.readProgress(), 1);
    // Four steps on three notes also cross the end of the piece, so the learned state is covered
    // without a path too.
    for (int i = 0; i < 4; ++i) {
        manager.increaseProgress();
    }
    manager.saveProgress(true);
    EXPECT_TRUE(logLines("progress save").empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LearningManagerTest, SaveKeepsTheOtherStoredMembers) {
    MusicMeta meta;
    meta.id = "17";
    meta.author = "Ann";
    meta.name = "Song";
    meta.progress = 3;
    meta.sliceId = 4;
    FileParser::saveMeta(meta, metaPath);
    MusicData music = piece(10);
    LearningManager manager(music, metaPath);
    manager.increaseProgress();
    meta.progress = 4;
    // Comparing the whole record shows that saving changes the progress and keeps the rest; isDone
    // stays 0, as 4 is far from the end.
    EXPECT_EQ(stored(), meta);
}

TEST_F(LearningManagerTest, ProgressIsWrittenOnlyWhenItRisesAboveTheStoredOne) {
    storeProgress(5);
    const std::string before = Files::readText(metaPath);
    MusicData music = piece(10);
    LearningManager manager(music, metaPath);
    manager.decreaseProgress();
    manager.decreaseProgress();
    // Climbing back from 3 to 4 and then 5 does not exceed the stored 5, so neither step may
    // write, nor may the unforced save.
    EXPECT_EQ(manager.increaseProgress()->endPos, 4);
    EXPECT_EQ(manager.increaseProgress()->endPos, 5);
    manager.saveProgress(false);
    EXPECT_TRUE(logLines("progress save").empty());
    EXPECT_EQ(Files::readText(metaPath), before);

    EXPECT_EQ(manager.increaseProgress()->endPos, 6);
    EXPECT_EQ(logLines("progress save").size(), 1u);
    EXPECT_EQ(stored().progress, 6);

    // Forced, the lower progress is written all the same.
    manager.decreaseProgress();
    manager.saveProgress(true);
    EXPECT_EQ(stored().progress, 5);
}

TEST_F(LearningManagerTest, IsDoneFromTheSecondToLastNoteOn) {
    // The flag follows the new progress: of 10 notes, reaching 8 leaves it at 0 and reaching 9
    // sets it.
    const std::pair<int, int> cases[] = {{7, 0}, {8, 1}, {9, 1}, {10, 1}};
    for (const auto& [from, isDone] : cases) {
        storeProgress(from);
        MusicData music = piece(10);
        LearningManager manager(music, metaPath);
        manager.increaseProgress();
        EXPECT_EQ(stored().progress, from + 1);
        EXPECT_EQ(stored().isDone, isDone) << "from " << from;
    }
}

TEST_F(LearningManagerTest, LearnedPieceReopensOnItsLastNote) {
    // 9 is the count plus one, the value a learned 8-note piece leaves behind. Stepping on from
    // the last note gives 9 again, which is not above the stored value, so nothing is saved.
    storeProgress(9);
    MusicData music = piece(8);
    LearningManager manager(music, metaPath);
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 8, 8}));
    EXPECT_EQ(manager.increaseProgress(), std::nullopt);
    EXPECT_TRUE(logLines("progress save").empty());
}

TEST_F(LearningManagerTest, DecreaseStopsAtTheFirstNoteAndSavesNothing) {
    storeProgress(2);
    MusicData music = piece(8, {5});
    LearningManager manager(music, metaPath);
    EXPECT_EQ(manager.decreaseProgress(), (LearningPart{0, 1, 7}));
    EXPECT_EQ(manager.decreaseProgress(), (LearningPart{0, 1, 7}));
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 1, 7}));
    EXPECT_EQ(stored().progress, 2);
}

TEST_F(LearningManagerTest, StartFromBeginGoesToFirstNoteAndKeepsStoredProgress) {
    storeProgress(25);
    MusicData music = piece(30, {10, 20});
    LearningManager manager(music, metaPath);
    // The opening part starts at note 0, although createLearningPart(25, -1) would start at the
    // cut at 20.
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 25, 30}));
    EXPECT_EQ(manager.startLessonFromBegin(), (LearningPart{0, 1, 12}));
    EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 2, 12}));
    // The climb restarted at 2, well below 25, so the unforced save leaves the file alone.
    EXPECT_EQ(stored().progress, 25);
}

TEST_F(LearningManagerTest, PieceWithoutNotesOnlyEverHasTheEmptyPart) {
    MusicData music;
    LearningManager manager(music, metaPath);
    const LearningPart empty{0, 0, 0};
    EXPECT_EQ(manager.getLastLearningPart(), empty);
    EXPECT_EQ(manager.decreaseProgress(), empty);
    EXPECT_EQ(manager.startLessonFromBegin(), empty);
    EXPECT_EQ(manager.increaseProgress(), std::nullopt);
    EXPECT_EQ(manager.getLastLearningPart(), empty);
}

TEST_F(LearningManagerTest, NegativeSkipJoinsNoNotesAndHugeSkipStopsAtTheEnd) {
    // A negative skip counts as none, giving 3 + 1 = 4. The largest value would overflow a 32-bit
    // sum, so the step must be computed without wrapping before it is capped at 10.
    const std::pair<int, int> cases[] = {
        {-1, 4},
        {-7, 4},
        {std::numeric_limits<std::int32_t>::min(), 4},
        {std::numeric_limits<std::int32_t>::max(), 10},
    };
    for (const auto& [skip, next] : cases) {
        storeProgress(3);
        MusicData music = piece(10, {}, {{3, skip}});
        LearningManager manager(music, metaPath);
        EXPECT_EQ(music.notes[3].skip, skip) << "break finding changed it";
        EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, next, 10})) << skip;
    }
}

// A folder in the file's place: nothing can be read or written there.
TEST_F(LearningManagerTest, LessonGoesOnWhileProgressCannotBeSavedAndSavesOnceItCan) {
    Files::createDirectory(metaPath);
    MusicData music = piece(10);
    LearningManager manager(music, metaPath);
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 1, 10}));
    EXPECT_EQ(log.errors().size(), 1u) << "the unreadable file is reported once on opening";
    // Clearing the log in each round makes the count of one error apply to that single step.
    for (int progress : {2, 3}) {
        log.clear();
        EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, progress, 10}));
        EXPECT_FALSE(manager.progressSaved());
        ASSERT_EQ(log.errors().size(), 1u);
        // rfind with position 0 tests for a prefix. The message names reading because a save first
        // loads the file to keep its other members.
        EXPECT_EQ(log.errors()[0].rfind("progress not saved: cannot read " + metaPath, 0), 0u)
            << log.errors()[0];
    }
    // Removing the empty folder frees the path, and the next step stores 4, so the two unsaved
    // steps are not lost.
    std::filesystem::remove(metaPath);
    log.clear();
    EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 4, 10}));
    EXPECT_TRUE(manager.progressSaved());
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(stored().progress, 4);
}

TEST_F(LearningManagerTest, FullDiskKeepsTheStoredFileWhole) {
    storeProgress(3);
    const std::string before = Files::readText(metaPath);
    MusicData music = piece(10);
    LearningManager manager(music, metaPath);
    {
        // 16 bytes are too few for the progress text, so both saves inside this block fail; the
        // limit ends with the block.
        test::FileSizeLimit fullDisk(16);
        EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 4, 10}));
        EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 5, 10}));
    }
    EXPECT_FALSE(manager.progressSaved());
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(Files::readText(metaPath), before);
    // A failed save may not leave a partial or temporary file next to the intact one.
    EXPECT_EQ(std::vector<std::string>{metaPath}, Files::listFiles(dir.path()));

    EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 6, 10}));
    EXPECT_TRUE(manager.progressSaved());
    EXPECT_EQ(stored().progress, 6);
}

TEST_F(LearningManagerTest, DamagedProgressFileIsSetAsideAndThePieceStartsAnew) {
    Files::writeText(metaPath, "{\"progress\": ");
    MusicData music = piece(4);
    LearningManager manager(music, metaPath);
    EXPECT_EQ(manager.getLastLearningPart(), (LearningPart{0, 1, 4}));
    // The unreadable text is kept under another name, which frees the original path for the save
    // that follows.
    EXPECT_EQ(Files::readText(metaPath + ".damaged"), "{\"progress\": ");
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(metaPath), std::string::npos);

    EXPECT_EQ(manager.increaseProgress(), (LearningPart{0, 2, 4}));
    EXPECT_EQ(stored().progress, 2);
}

// The cut positions as the teaching rule states them: every pending skip is
// counted down at every note. Gives the cuts and the log lines, and lowers
// the skips of `music`.
std::vector<int> referenceBreaks(MusicData& music, std::vector<std::string>& lines) {
    constexpr int overlap = 2;
    std::vector<int> cuts{0};
    std::vector<Skip> pending;
    for (int i = 0; i < static_cast<int>(music.notes.size()); ++i) {
        lines.push_back("decreaseSkips");
        // skipLeft is the distance from the current note to where the jump lands. Skip 4 on note 5
        // starts at 5 and is down to 3 at note 7.
        for (Skip& s : pending) {
            --s.skipLeft;
        }
        // A jump landing at most two notes ahead fits within the overlap of a cut here or later,
        // so it needs no more watching. This must run before the current note's own skip is added,
        // as that one still has to be logged if this note is marked.
        std::erase_if(pending, [](const Skip& s) { return s.skipLeft <= overlap; });
        NoteData& note = music.notes[i];
        if (note.skip != 0) {
            // Widened before adding 1, since the largest 32-bit skip would overflow.
            pending.push_back({i, std::int64_t{note.skip} + 1});
            lines.push_back("addSkip index=" + std::to_string(i) +
                            "  skip=" + std::to_string(pending.back().skipLeft));
        }
        if (note.isBreak != 0) {
            for (const Skip& s : pending) {
                // The floor of 0 matters for a skip on the marked note itself: a negative or tiny
                // one is still pending, is logged with diff=0 and keeps its value.
                const std::int64_t diff = std::max<std::int64_t>(s.skipLeft - overlap, 0);
                lines.push_back("fixSkip index=" + std::to_string(s.noteIndex) +
                                "  diff=" + std::to_string(diff));
                music.notes[s.noteIndex].skip -= static_cast<std::int32_t>(diff);
            }
            // After shortening, the jumps land within this cut's overlap, so no later cut can
            // shorten them further.
            pending.clear();
            cuts.push_back(i);
        }
    }
    cuts.push_back(static_cast<int>(music.notes.size()));
    for (int cut : cuts) {
        lines.push_back("breaks=" + std::to_string(cut));
    }
    return cuts;
}

MusicData randomPiece(std::mt19937& random) {
    MusicData music = piece(std::uniform_int_distribution(0, 40)(random));
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> small(-3, 12);
    std::uniform_int_distribution<int> below(0, 1000);
    for (NoteData& note : music.notes) {
        // Four in ten notes get no skip, four in ten a small one from -3 to 12, and the rest a
        // value within 1000 of either 32-bit limit, to reach the overflow edges.
        const int k = kind(random);
        note.skip = k < 4   ? 0
                    : k < 8 ? small(random)
                    : k < 9 ? std::numeric_limits<std::int32_t>::max() - below(random)
                            : std::numeric_limits<std::int32_t>::min() + below(random);
        note.isBreak = kind(random) < 2 ? 1 : 0;
    }
    return music;
}

TEST_F(LearningManagerTest, BreakFindingAgreesWithTheRuleOnRandomPieces) {
    // The manager's own piece is empty because findBreaks() works on the piece passed to it, so
    // one manager serves all rounds.
    MusicData none;
    LearningManager manager(none, std::nullopt);
    // The fixed seed makes a failing round repeat with the same standard library.
    std::mt19937 random(77);
    for (int round = 0; round < 3000; ++round) {
        const MusicData original = randomPiece(random);
        MusicData expected = original;
        std::vector<std::string> expectedLines;
        const std::vector<int> expectedCuts = referenceBreaks(expected, expectedLines);

        MusicData music = original;
        // Drops the lines of the constructor or the previous round, as the whole info log is
        // compared below.
        log.clear();
        ASSERT_EQ(manager.findBreaks(music), expectedCuts) << "round " << round;
        ASSERT_EQ(music, expected) << "round " << round;
        ASSERT_EQ(log.infos(), expectedLines) << "round " << round;
    }
}

} // namespace
} // namespace ks

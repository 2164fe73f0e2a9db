/*
 * Drives the music editor through taps on its buttons and checks the three labels, the notes it
 * sounds and the screen it ends on. Notes are counted from 0 in the code and from 1 in the labels,
 * and they start 0.2 s apart, so the seconds given to runFor decide how many are heard. Sounded
 * notes come from the log, and reading them empties it: each check sees just what happened since
 * the last reading. Most tests open a piece, step to a note, tap, and compare.
 */
#include "editor/EditorScene.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using Labels = std::vector<std::string>;
using Notes = std::vector<std::string>;
using test::EditorScene;

// Both ends are included: names(4, 6) is G2, A2, B2. It uses the naming of EditorScene::piece, so
// the indices are those of the piece's notes.
Notes names(int first, int last) {
    Notes notes;
    for (int i = first; i <= last; ++i) {
        notes.push_back(EditorScene::nameOf(i));
    }
    return notes;
}

class MusicEditorManagerTest : public ::testing::Test {
protected:
    // Moves the current note on by one, playing it out.
    void stepTo(int note) {
        // Goes forward only, and leaves a current note at or past the target where it is. It
        // counts on skips of 0 along the way: a larger skip can jump over the target, and with a
        // skip of -1 the current note stays put and the loop never ends.
        while (currentNote() < note) {
            scene.tap("actionNext");
            scene.headless.runFor(0.2);
        }
        // Drops the notes heard on the way, along with the rest of the log, so that a following
        // check starts from nothing.
        scene.sounded();
    }
    // Taps the button and lets what it plays sound out: the notes heard.
    Notes playOut(const std::string& button, double seconds) {
        // The log is not emptied first, so notes sounded earlier and not yet read would come back
        // too.
        scene.tap(button);
        scene.headless.runFor(seconds);
        return scene.sounded();
    }
    // Turns the label back into an index: "5 / 30" gives 4, and the "0 / 0" of an empty piece
    // gives -1.
    int currentNote() {
        const std::string label = scene.text("noteNumber");
        return std::stoi(label.substr(0, label.find(' '))) - 1;
    }

    EditorScene scene;
};

TEST_F(MusicEditorManagerTest, OpeningAPieceShowsItsFirstNote) {
    scene.open(EditorScene::piece(30));
    EXPECT_TRUE(
        scene.log.contains("loading music " + scene.headless.dataDirectory() + "/piece.msc"));
    // The last two notes belong to no slice, so 30 notes make one slice of 28.
    EXPECT_EQ(scene.labels(), (Labels{"1 / 30", "1 / 1  len:28", "0"}));
    // Cell 3 of the strip holds the current note; the cells before and after it hold its
    // neighbours.
    EXPECT_EQ(scene.text("noteStrip/noteCell3/name"), "C2");
    EXPECT_FALSE(scene.visible("noteCell2")) << "nothing before the first note";
    EXPECT_FALSE(scene.visible("exportDialog"));
}

TEST_F(MusicEditorManagerTest, TheRepetitionAnalysisFillsTheSkipCounts) {
    MusicData music = EditorScene::piece(8);
    const char* repeated[] = {"C3", "D3", "E3", "F3", "C3", "D3", "E3", "G3"};
    for (int i = 0; i < 8; ++i) {
        music.notes[i].name = repeated[i];
    }
    // A skip already stored in the piece, which the analysis has to overwrite: the label reads 0
    // after opening.
    music.notes[0].skip = 5;
    scene.open(music);
    EXPECT_EQ(scene.text("skipCount"), "0");
    stepTo(4);
    // Notes 4 to 6 repeat notes 0 to 2. A skip counts the notes played beyond the current one, so
    // three repeated notes give 2.
    EXPECT_EQ(scene.text("skipCount"), "2") << "C3 D3 E3 again";
}

TEST_F(MusicEditorManagerTest, NextPlaysThePassageOfTheSkipAndMovesPastIt) {
    scene.open(EditorScene::piece(30));
    scene.tap("actionNext");
    EXPECT_EQ(scene.text("noteNumber"), "2 / 30") << "at once";
    scene.headless.runFor(0.5);
    EXPECT_EQ(scene.sounded(), names(0, 0));

    scene.tap("actionIncreaseSkip", 3);
    EXPECT_EQ(scene.text("skipCount"), "3");
    EXPECT_EQ(scene.text("noteStrip/noteCell4/name"), "E2");
    // With a skip of 3 the passage is four notes, 1 to 4, and the current note moves by skip + 1,
    // from 1 to 5, shown as 6.
    scene.tap("actionNext");
    EXPECT_EQ(scene.text("noteNumber"), "6 / 30");
    scene.headless.runFor(1.0);
    EXPECT_EQ(scene.sounded(), names(1, 4));
    EXPECT_EQ(scene.text("noteNumber"), "6 / 30") << "the passage does not move it";
}

TEST_F(MusicEditorManagerTest, PrevStepsBackAndPlaysThreeNotes) {
    scene.open(EditorScene::piece(30));
    EXPECT_EQ(playOut("actionPrev", 0.5), Notes{}) << "nothing before the first note";

    stepTo(5);
    // From note 5 to note 4, then notes 4, 5 and 6 are played while the label stays on 4, shown as
    // 5.
    scene.tap("actionPrev");
    EXPECT_EQ(scene.text("noteNumber"), "5 / 30");
    scene.headless.runFor(1.0);
    EXPECT_EQ(scene.sounded(), names(4, 6));
    EXPECT_EQ(scene.text("noteNumber"), "5 / 30");
}

TEST_F(MusicEditorManagerTest, SevenNotesAndTheSkipPlayWithoutMoving) {
    scene.open(EditorScene::piece(30));
    stepTo(10);
    // Seven notes counting the current one: the last starts 1.2 s after the first, well inside the
    // 2 s.
    EXPECT_EQ(playOut("actionNext7Notes", 2.0), names(10, 16));
    EXPECT_EQ(scene.text("noteNumber"), "11 / 30");

    scene.tap("actionIncreaseSkip", 2);
    // A skip of 2 plays the current note and two more, the same passage Next would play, but
    // without the move.
    EXPECT_EQ(playOut("actionPlaySkip", 1.0), names(10, 12));
    EXPECT_EQ(scene.text("noteNumber"), "11 / 30");
}

TEST_F(MusicEditorManagerTest, PlayFollowsTheMusicAndStopsAtTheLastNote) {
    scene.open(EditorScene::piece(10));
    stepTo(3);
    scene.tap("actionPlay");
    // The first note sounds at once: the current note is already one on.
    EXPECT_EQ(scene.text("noteNumber"), "5 / 10");
    scene.headless.runFor(0.2);
    EXPECT_EQ(scene.text("noteNumber"), "6 / 10");
    // Long enough for the rest of the piece. The current note cannot go one past note 9, so it
    // rests there, and as that note lies in no slice the label shows dashes.
    scene.headless.runFor(2.0);
    EXPECT_EQ(scene.sounded(), names(3, 9));
    EXPECT_EQ(scene.labels(), (Labels{"10 / 10", "\u2013 / 1  len:\u2013", "0"}));

    scene.tap("actionFromBegin");
    EXPECT_EQ(scene.text("noteNumber"), "1 / 10");
}

TEST_F(MusicEditorManagerTest, StopEndsThePlaybackAndFreesTheCurrentNote) {
    scene.open(EditorScene::piece(30));
    scene.tap("actionNext7Notes");
    scene.tap("actionStop");
    // Throws away what sounded before the stop took effect, so that the next reading holds only
    // notes that came after it.
    scene.sounded();
    scene.headless.runFor(2.0);
    EXPECT_EQ(scene.sounded(), Notes{});
    // Not fixed any more: play moves it again.
    scene.tap("actionPlay");
    EXPECT_EQ(scene.text("noteNumber"), "2 / 30");
}

TEST_F(MusicEditorManagerTest, ABreakToggledTwiceLeavesThePieceAsItWas) {
    scene.open(EditorScene::piece(30));
    stepTo(8);
    scene.tap("actionAddSlice");
    // The 28 notes that lie in slices are cut at note 8: 8 before it, and 20 from it on.
    EXPECT_EQ(scene.text("sliceLength"), "2 / 2  len:20 break");
    EXPECT_TRUE(scene.visible("noteStrip/noteCell3/breakMark"));
    scene.tap("actionAddSlice");
    EXPECT_EQ(scene.text("sliceLength"), "1 / 1  len:28");
    EXPECT_FALSE(scene.visible("noteStrip/noteCell3/breakMark"));

    // A mark with five notes after it is kept, and cuts nothing.
    stepTo(24);
    scene.tap("actionAddSlice");
    EXPECT_EQ(scene.text("sliceLength"), "1 / 1  len:28 break");
}

TEST_F(MusicEditorManagerTest, SliceButtonsMoveToTheStartsOfTheSlices) {
    MusicData music = EditorScene::piece(30);
    music.notes[8].isBreak = 1;
    music.notes[16].isBreak = 1;
    scene.open(music);
    EXPECT_EQ(scene.text("sliceLength"), "1 / 3  len:8");
    scene.tap("actionPrevSlice");
    EXPECT_EQ(scene.text("noteNumber"), "1 / 30") << "no slice before the first";
    scene.tap("actionNextSlice", 2);
    // Breaks at 8 and 16 give slices 0-7, 8-15 and 16-27. Two taps lead to note 16, the start of
    // the third, which has 12 notes.
    EXPECT_EQ(scene.labels(), (Labels{"17 / 30", "3 / 3  len:12 break", "0"}));
    scene.tap("actionNextSlice");
    EXPECT_EQ(scene.text("noteNumber"), "17 / 30") << "no slice after the last";

    stepTo(20);
    // Note 20 lies in the slice that starts at 16, so the slice before it starts at 8, shown as 9.
    scene.tap("actionPrevSlice");
    EXPECT_EQ(scene.text("noteNumber"), "9 / 30") << "the slice before, not its own start";

    // The last two notes lie in no slice: next leads to the first note.
    stepTo(28);
    EXPECT_EQ(scene.text("sliceLength"), "\u2013 / 3  len:\u2013");
    scene.tap("actionPrevSlice");
    EXPECT_EQ(scene.text("noteNumber"), "29 / 30");
    scene.tap("actionNextSlice");
    EXPECT_EQ(scene.text("noteNumber"), "1 / 30");
}

TEST_F(MusicEditorManagerTest, ASlicePlaysWithItsOverlapAndGivesThePieceBack) {
    MusicData music = EditorScene::piece(30);
    music.notes[8].isBreak = 1;
    scene.open(music);
    // The slice is notes 0 to 7, and the overlap adds the first two of the next slice. The current
    // note ends one past the last one played, at 10.
    EXPECT_EQ(playOut("actionPlaySlice", 3.0), names(0, 9));
    EXPECT_EQ(scene.text("noteNumber"), "11 / 30");
    // The player holds the piece again: playing goes on from the current note.
    EXPECT_EQ(playOut("actionPlay", 0.3), names(10, 11));
}

TEST_F(MusicEditorManagerTest, TheLastTwoNotesHaveNoSliceToPlay) {
    scene.open(EditorScene::piece(10));
    stepTo(8);
    EXPECT_EQ(playOut("actionPlaySlice", 1.0), Notes{});
    EXPECT_EQ(scene.text("noteNumber"), "9 / 10");
    // The refused slice must leave the player with the whole piece, so that a plain play still
    // sounds both notes.
    EXPECT_EQ(playOut("actionPlay", 1.0), names(8, 9));
}

TEST_F(MusicEditorManagerTest, SkipCountsThatReachOutsideThePieceStopAtItsEnds) {
    scene.open(EditorScene::piece(10));
    // A skip of -1 plays an empty passage and stays.
    scene.tap("actionDecreaseSkip");
    EXPECT_EQ(scene.text("skipCount"), "-1");
    EXPECT_EQ(playOut("actionNext", 0.5), Notes{});
    EXPECT_EQ(scene.text("noteNumber"), "1 / 10");

    // Back to 0 before stepTo, which would loop forever on a note whose skip is -1.
    scene.tap("actionIncreaseSkip");
    stepTo(1);
    // From note 1 with a skip of -3 the move is -2, to -1, which is held at note 0.
    scene.tap("actionDecreaseSkip", 3);
    scene.tap("actionNext");
    EXPECT_EQ(scene.text("noteNumber"), "1 / 10") << "not before the first note";

    scene.open(EditorScene::piece(10));
    stepTo(8);
    // From note 8 a skip of 5 would lead to note 14. The move is held at note 9, and the passage
    // is cut to notes 8 and 9.
    scene.tap("actionIncreaseSkip", 5);
    scene.tap("actionNext");
    EXPECT_EQ(scene.text("noteNumber"), "10 / 10") << "not past the last note";
    scene.headless.runFor(1.0);
    EXPECT_EQ(scene.sounded(), names(8, 9));
    scene.tap("actionIncreaseSkip");
    EXPECT_EQ(scene.labels(), (Labels{"10 / 10", "\u2013 / 1  len:\u2013", "1"}));
}

TEST_F(MusicEditorManagerTest, AnUnreadablePieceShowsWhyAndEveryButtonIsHarmless) {
    Files::writeText(scene.headless.dataDirectory() + "/broken.msc", "{ not json");
    scene.open(scene.headless.dataDirectory() + "/broken.msc");
    EXPECT_EQ(scene.log.errors().size(), 1u);
    EXPECT_FALSE(scene.visible("noteInfo"));
    ASSERT_TRUE(scene.visible("loadFailedText"));
    // Checks only how the message starts; the reason that follows is left open.
    EXPECT_EQ(scene.text("loadFailedText").rfind("This piece cannot be opened.", 0), 0u);
    for (const char* action :
         {"actionPlay", "actionStop", "actionFromBegin", "actionPrev", "actionNext",
          "actionPlaySkip", "actionNext7Notes", "actionPrevSlice", "actionNextSlice",
          "actionAddSlice", "actionPlaySlice", "actionIncreaseSkip", "actionDecreaseSkip",
          "actionExportXml"}) {
        scene.tap(action);
    }
    scene.headless.runFor(1.0);
    // Still the single error from opening the file: none of the taps added one.
    EXPECT_EQ(scene.log.errors().size(), 1u);
    EXPECT_EQ(scene.sounded(), Notes{});
    EXPECT_FALSE(scene.visible("exportDialog"));
    scene.tap("actionBackToMainScene");
    EXPECT_EQ(scene.headless.engine().screenName(), "ServerMusic");
}

TEST_F(MusicEditorManagerTest, AnEmptyPieceShowsNoNote) {
    scene.open(EditorScene::piece(0));
    EXPECT_EQ(scene.labels(), (Labels{"0 / 0", "\u2013 / 1  len:\u2013", "\u2013"}));
    // With no current note, these buttons have nothing to play, mark or move to; the labels must
    // read the same afterwards.
    for (const char* action : {"actionPlay", "actionNext", "actionPrev", "actionAddSlice",
                               "actionIncreaseSkip", "actionNextSlice", "actionPlaySlice"}) {
        scene.tap(action);
    }
    EXPECT_EQ(scene.labels(), (Labels{"0 / 0", "\u2013 / 1  len:\u2013", "\u2013"}));
    EXPECT_TRUE(scene.log.errors().empty());
}

TEST_F(MusicEditorManagerTest, EachSoundedNoteIsLoggedWithItsTimeAndTheGapSinceTheLast) {
    scene.open(EditorScene::piece(3));
    scene.tap("actionPlay");
    scene.headless.runFor(1.0);
    Notes lines;
    for (const std::string& line : scene.log.infos()) {
        // Only the first two of the three notes are needed, to compare one pair of times.
        if (line.rfind("C2  ", 0) == 0 || line.rfind("D2  ", 0) == 0) {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    // Log fields are parted by two spaces: 0 is the name, 1 the time, 2 the gap since the note
    // before. Each pass of the loop steps over one separator.
    const auto field = [](const std::string& line, int k) {
        std::size_t at = 0;
        for (int i = 0; i < k; ++i) {
            at = line.find("  ", at) + 2;
        }
        return std::stof(line.substr(at, line.find("  ", at) - at));
    };
    // The tolerance is just above the 0.02 that EditorScene gives the headless engine.
    EXPECT_NEAR(field(lines[1], 1) - field(lines[0], 1), 0.2f, 0.021f);
    EXPECT_FLOAT_EQ(field(lines[1], 2), field(lines[1], 1) - field(lines[0], 1));
}

TEST_F(MusicEditorManagerTest, BackReturnsToTheLibrary) {
    scene.open(EditorScene::piece(5));
    // Playing is not a change to the piece, so Back leaves at once, even in the middle of
    // playback.
    scene.tap("actionPlay");
    scene.tap("actionBackToMainScene");
    EXPECT_EQ(scene.headless.engine().screenName(), "ServerMusic");
}

// A break and a skip, then "< Library": the question; Stay (a tap, then
// Escape) keeps the editor as it was; Leave, and the piece reopens with the
// marks as left, the question still owed until an upload.
TEST_F(MusicEditorManagerTest, LeavingWithChangesNotUploadedAsksAndKeepsThemForTheReturn) {
    // The path is kept because the piece is reopened from it below.
    const std::string file = scene.write(EditorScene::piece(30));
    scene.open(file);
    stepTo(4);
    scene.tap("actionAddSlice");
    scene.tap("actionIncreaseSkip");
    const Labels edited = scene.labels();
    // A break at note 4 leaves 24 of the 28 sliced notes from there on.
    EXPECT_EQ(edited, (Labels{"5 / 30", "2 / 2  len:24 break", "1"}));

    scene.tap("actionBackToMainScene");
    EXPECT_EQ(scene.headless.engine().screenName(), "MusicEditor");
    ASSERT_TRUE(scene.visible("leaveDialog"));
    EXPECT_EQ(scene.text("leaveDialog/card/question"), "Leave without uploading?");
    scene.tap("actionStayInEditor");
    EXPECT_FALSE(scene.visible("leaveDialog"));
    EXPECT_EQ(scene.labels(), edited);

    // Escape asks as the button does, and a second Escape stays.
    scene.pressKey("escape");
    ASSERT_TRUE(scene.visible("leaveDialog"));
    scene.pressKey("escape");
    EXPECT_FALSE(scene.visible("leaveDialog"));
    EXPECT_EQ(scene.headless.engine().screenName(), "MusicEditor");

    scene.tap("actionBackToMainScene");
    scene.tap("actionLeaveEditor");
    EXPECT_EQ(scene.headless.engine().screenName(), "ServerMusic");
    // Read from disk: the break on note 4 is not in the file, so what comes back on reopening was
    // kept elsewhere.
    EXPECT_EQ(FileParser::load(file).notes[4].isBreak, 0) << "nothing written behind the author";

    scene.open(file);
    EXPECT_TRUE(scene.log.contains("the editor goes on with the changes left in " + file));
    // The marks belong to note 4, so the labels can match only once it is the current note again.
    stepTo(4);
    EXPECT_EQ(scene.labels(), edited);
    scene.pressKey("escape");
    EXPECT_TRUE(scene.visible("leaveDialog")) << "still not uploaded";
}

// Changes undone by the author leave nothing to ask about.
TEST_F(MusicEditorManagerTest, AChangeUndoneLeavesWithoutAQuestion) {
    scene.open(EditorScene::piece(30));
    // Both edits end at their starting values, so it is the difference from the piece that counts,
    // not that buttons were used.
    scene.tap("actionAddSlice");
    scene.tap("actionAddSlice");
    scene.tap("actionIncreaseSkip");
    scene.tap("actionDecreaseSkip");
    scene.tap("actionBackToMainScene");
    EXPECT_EQ(scene.headless.engine().screenName(), "ServerMusic");
}

} // namespace
} // namespace ks

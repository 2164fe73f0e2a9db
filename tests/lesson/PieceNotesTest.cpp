/*
 * Runs lessons on a piece whose notes have been renamed, to see how the game treats names that
 * give no playable key. Each test writes the piece and a stored progress, opens the lesson scene
 * on them, then reads back the labels, the lesson lines and the saved progress.
 */
#include "lesson/GameManager.h"

#include "lesson/LessonScene.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

using test::LessonScene;

constexpr int pieceLength = 30;

// The usual piece, with cut positions 0, 10, 20, 30, with some notes renamed.
MusicData pieceWith(const std::vector<std::pair<int, std::string>>& renamed) {
    MusicData music = LessonScene::piece(pieceLength, {10, 20});
    for (const auto& [number, name] : renamed) {
        // The index is not checked, so a number must lie in 0 to 29, counted from zero.
        music.notes[static_cast<std::size_t>(number)].name = name;
    }
    return music;
}

// A silent note asked for a press nobody can give: the lesson stalled.
TEST(PieceNotesTest, ASilentNoteInTheLearnersPartNeedsNoPress) {
    LessonScene scene;
    // The part is notes 0 to 4; notes 2 and 4, its last, are silent.
    scene.open(scene.writePiece(pieceWith({{2, ""}, {4, ""}})), scene.storeProgress(5));
    ASSERT_TRUE(scene.waitForLoad());
    ASSERT_TRUE(scene.waitForTurn());
    EXPECT_EQ(scene.demonstrated, (std::vector<std::string>{"C4", "D4", "F4"}));
    const UIPiano& keys = *scene.gm->uiPiano;
    EXPECT_EQ(scene.labels()[0], keys.getKeyNumberName("C4"));
    EXPECT_EQ(scene.labels()[1], keys.getKeyNumberName("D4"));
    EXPECT_EQ(scene.labels()[2], keys.getKeyNumberName("F4"));
    // Three labels for a part of five notes: silent notes get none, and leave no gap between the
    // others.
    EXPECT_EQ(scene.labels()[3], "");

    scene.tap("C4");
    scene.tap("D4");
    EXPECT_EQ(scene.gm->currentNote, 3) << "past the silent note 2";
    // F4 is note 3; the silent note 4 after it needs no press, so this tap completes the part and
    // progress goes from 5 to 6.
    scene.tap("F4");
    EXPECT_EQ(scene.lessonLines(),
              (std::vector<std::string>{"playLessonMusic 0  5", "playLessonMusic 0  6"}));
    EXPECT_EQ(scene.storedProgress(), 6);
}

// Progress 1 makes the part note 0 alone, which is silent here. No key is tapped, so the second
// lesson line can come only from the lesson moving on.
TEST(PieceNotesTest, APartOfSilentNotesAloneGrowsByItself) {
    LessonScene scene;
    scene.open(scene.writePiece(pieceWith({{0, ""}})), scene.storeProgress(1));
    ASSERT_TRUE(scene.waitForLoad());
    ASSERT_TRUE(scene.runUntil([&] { return scene.lessonLines().size() == 2; }));
    EXPECT_EQ(scene.lessonLines()[1], "playLessonMusic 0  2");
    EXPECT_EQ(scene.storedProgress(), 2);
}

// A name outside the table left one empty label and nothing happened.
TEST(PieceNotesTest, ANoteOutsideTheTableIsNamedOnTheScreenAndBackLeads) {
    LessonScene scene;
    scene.engine().registerScreen("ServerMusic", [](Object&) {});
    // Both bad notes lie beyond the part of notes 0 to 2, yet the lesson does not start. The
    // message names just the first, index 5, counted from one as note 6.
    scene.open(scene.writePiece(pieceWith({{5, "C7"}, {7, "H4"}})), scene.storeProgress(3));
    scene.headless.runFor(2.0);
    GameManager& gm = *scene.gm;
    const std::string message = R"(Note 6 is "C7": no key has that name.)";
    ASSERT_TRUE(gm.pieceProblem->activeInHierarchy());
    EXPECT_EQ(gm.pieceProblemText->text, message);
    EXPECT_EQ(scene.log.errors(), std::vector<std::string>{scene.musicPath + ": " + message});
    EXPECT_EQ(gm.learningManager.get(), nullptr);
    EXPECT_TRUE(scene.lessonLines().empty());

    gm.pieceProblem->find("toMenu")->getComponent<Button>()->click();
    scene.headless.frames(1);
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
}

} // namespace
} // namespace ks

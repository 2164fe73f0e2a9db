/*
 * Drives the lesson screen through GameManager without a window and checks what the learner would
 * see and hear and what gets stored. A test prepares files and settings, opens the screen through
 * LessonScene, lets frames run, presses keys or clicks buttons, then reads controller fields, key
 * colours, log lines and the progress file. Order matters: settings and files come before the
 * opening, and the controller is reached only after it. Parts are half-open ranges, so
 * "playLessonMusic 10  18" covers notes 10 to 17. Demonstrated notes pile up over parts, so a test
 * that compares a second demonstration clears the list first.
 */
#include "lesson/GameManager.h"

#include "lesson/LessonScene.h"
#include "platform/Files.h"
#include "widgets/NotificationManager.h"
#include "widgets/OnResizeListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::LessonScene;

// Progress is the end of the part being learned, so 30 still leaves the last note to repeat, and
// pieceLength + 1 is the stored value that marks the whole piece as learned.
constexpr int pieceLength = 30;
// The screen's buttons that restart or change the lesson.
constexpr std::array<const char*, 4> lessonButtons = {"actionReplay", "actionStartLessonFromBegin",
                                                      "actionMoreMaxNote", "gameModeButton"};
// Key colours are compared exactly with these two, while the blink's yellow is matched by range in
// isYellow.
const Color green{0.0f, 1.0f, 0.0f, 1.0f};
const Color red{1.0f, 0.0f, 0.0f, 1.0f};

// The shade is the controller's choice; it only has to read as yellow.
bool isYellow(const Color& c) {
    // The limits keep the judging colours out: pure green fails on the red channel and pure red on
    // the green one.
    return c.r > 0.9f && c.g > 0.5f && c.b < 0.2f;
}

// The names of notes first to last - 1 of LessonScene::piece.
std::vector<std::string> names(int first, int last) {
    std::vector<std::string> result;
    // The end is left out, as in a playLessonMusic line: names(0, 17) gives the 17 names of notes
    // 0 to 16.
    for (int i = first; i < last; ++i) {
        result.push_back(LessonScene::nameOf(i));
    }
    return result;
}

// The piece line of the reminder that the screen's NotificationManager made.
std::string reminderLine() {
    // The manager is a shared instance that may not exist yet, and it may have made no reminder;
    // both cases give an empty string, so a comparison fails with a readable message instead of a
    // null access.
    const auto& reminder = NotificationManager::instance;
    return reminder && reminder->lastReminder() ? reminder->lastReminder()->pieceLine : "";
}

// The usual piece, with cut positions 0, 10, 20, 30, opened at a stored progress.
void openUsualPiece(LessonScene& scene, int progress) {
    // Both files are written while the arguments are evaluated, so they are on disk before open
    // runs, whichever of the two is written first.
    scene.open(scene.writePiece(LessonScene::piece(pieceLength, {10, 20})),
               scene.storeProgress(progress));
}

// Each test gets its own fixture and therefore its own scene. The accessors below dereference
// scene.gm, so they may be called only after the scene was opened.
class GameManagerTest : public ::testing::Test {
protected:
    void openAt(int progress) { openUsualPiece(scene, progress); }
    // Must run before openAt when a test wants the lesson to begin in hard mode, since the screen
    // takes its mode from the settings as it starts.
    void chooseHardMode() { scene.engine().settings().setInt("isEasyMode", 0); }
    GameManager& gm() { return *scene.gm; }
    // The object that carries the keyboard is what gets hidden during hard mode's countdown, so
    // tests ask for its active state and not for single keys.
    Object& keyboard() { return gm().uiPiano->object(); }
    Object& countdown() { return gm().uiCountdown->object(); }
    // The share of the piece the bar beside the count shows.
    float pieceBar() { return gm().pieceProgressFill->rect.anchorMax.x; }

    LessonScene scene;
};

TEST_F(GameManagerTest, OpensAtTheStoredProgressAndGrowsIntoTheNextSliceAfterARepetition) {
    // Progress 17 lies between the cuts 10 and 20, yet the first part runs from note 0; only after
    // a repetition does the part start at the cut below its end.
    openAt(17);
    // Loading waits three frames after the start.
    scene.headless.frames(1);
    // The line is written on the very first frame, before anything is loaded, so it says that a
    // start was made and not that the piece could be read.
    EXPECT_TRUE(scene.log.contains("starting lesson " + scene.musicPath));
    scene.headless.frames(2);
    // Checked after three frames and again after the fourth, which pins the loading to one exact
    // frame.
    EXPECT_EQ(gm().learningManager.get(), nullptr);
    scene.headless.frames(1);
    EXPECT_NE(gm().learningManager.get(), nullptr);
    ASSERT_TRUE(scene.waitForLoad());
    EXPECT_EQ(scene.lessonLines(), std::vector<std::string>{"playLessonMusic 0  17"});
    // The second number fits a goal two notes past the next cut: 20 + 2 = 22 here. Counted from
    // note 10 the same goal reads 20 + 2 - 10 = 12, and the part 18 - 10 = 8.
    EXPECT_EQ(gm().noteCountText->text, "17 / 22");
    // The bar leaves out the note still being learned: at progress 17 it shows 16 of 30 notes.
    EXPECT_FLOAT_EQ(pieceBar(), 16.0f / 30.0f);
    EXPECT_EQ(gm().musicNameText->text, LessonScene::musicName);

    ASSERT_TRUE(scene.waitForTurn());
    EXPECT_EQ(scene.demonstrated, names(0, 17));
    // Without this the next comparison would find the 17 names of the first demonstration before
    // those of the second.
    scene.demonstrated.clear();
    scene.repeatPart();
    EXPECT_EQ(scene.lessonLines(),
              (std::vector<std::string>{"playLessonMusic 0  17", "playLessonMusic 10  18"}));
    EXPECT_EQ(gm().noteCountText->text, "8 / 12");
    EXPECT_FLOAT_EQ(pieceBar(), 17.0f / 30.0f);
    // The new progress is in the file as soon as the next part starts, before that part has been
    // demonstrated.
    EXPECT_EQ(scene.storedProgress(), 18);

    ASSERT_TRUE(scene.waitForTurn());
    EXPECT_EQ(scene.demonstrated, names(10, 18));
    EXPECT_EQ(gm().currentNote, 10);
}

// What a lesson's start showed, frame by frame, from the screen's first
// frame to the demonstration's first note.
struct LessonStart {
    // The three vectors and the number below share one frame count that begins at 0 with the first
    // frame after the opening; lines and frames run in parallel, one entry each per log line.
    std::vector<std::string> lines;         // the piece's path as PIECE
    std::vector<std::int64_t> frames;       // the frame of each line
    std::vector<std::int64_t> noticeFrames; // frames that showed the loading notice
    // Stays -1 when no note lights within the frames that startLesson allows, which the test then
    // reports.
    std::int64_t firstNoteFrame = -1;
};

// The usual piece at a stored progress; made large, when asked, by a member
// that nothing reads, so that its notes and lines stay the same.
LessonStart startLesson(bool large) {
    LessonScene scene;
    std::string text = FileParser::musicToJson(LessonScene::piece(pieceLength, {10, 20}));
    if (large) {
        // Position 1 is just behind the opening brace, so the text stays valid JSON. The filler
        // alone is readAtOnceBytes long, so with the piece added the file exceeds that size.
        text.insert(1, "\"padding\": \"" + std::string(GameManager::readAtOnceBytes, '.') + "\",");
    }
    Files::writeText(scene.musicPath, text);
    scene.open(scene.musicPath, scene.storeProgress(17));
    // Taken once after the opening and asked on each frame, so that a notice shown for a single
    // frame is not missed.
    const Object& notice = *scene.engine().root().find("loadingNotice");
    LessonStart start;
    // From the first frame on: what the screen's building wrote is not the start.
    std::size_t seen = scene.log.lines().size();
    // Ends at the first lit note; the bound of 200 frames keeps a lesson that never starts from
    // hanging the test.
    for (std::int64_t frame = 0; frame < 200 && start.firstNoteFrame < 0; ++frame) {
        scene.headless.frames(1);
        // A frame can write several lines or none; seen carries over, so each line is recorded
        // once, with the frame that wrote it.
        for (; seen < scene.log.lines().size(); ++seen) {
            std::string line = scene.log.lines()[seen].text;
            // The path belongs to one scene; with a fixed word in its place the lines of two runs
            // can be compared as they are.
            if (const std::size_t at = line.find(scene.musicPath); at != std::string::npos) {
                line.replace(at, scene.musicPath.size(), "PIECE");
            }
            start.lines.push_back(std::move(line));
            start.frames.push_back(frame);
        }
        if (notice.activeInHierarchy()) {
            start.noticeFrames.push_back(frame);
        }
        // The usual piece begins with C4, so the first frame on which that key leaves its designed
        // colour is the frame of the first note.
        if (scene.colour("C4") != scene.designed("C4")) {
            start.firstNoteFrame = frame;
        }
    }
    return start;
}

// A piece too large to read in a frame is read on a worker while the
// loading notice shows over the keys; then it starts as a small piece does,
// the same lines in the same order, later by the frame that waited for the
// worker (settled, as in a headless run).
TEST(GameManagerLargePiece, IsReadOffTheFrameBehindTheLoadingNoticeThenStartsAsASmallOne) {
    const LessonStart small = startLesson(false);
    const LessonStart large = startLesson(true);

    EXPECT_TRUE(small.noticeFrames.empty());
    // Three frames after the start, the one that began the read.
    EXPECT_EQ(large.noticeFrames, std::vector<std::int64_t>{3});
    // front() needs an element, and two empty runs would otherwise compare as equal and prove
    // nothing.
    ASSERT_FALSE(small.lines.empty());
    EXPECT_EQ(small.lines.front(), "starting lesson PIECE");
    EXPECT_EQ(large.lines, small.lines);
    // The loop below indexes both vectors with the same i, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(large.frames.size(), small.frames.size());
    for (std::size_t i = 0; i < small.frames.size(); ++i) {
        // The first line, "starting lesson", comes before the reading and falls on the same frame
        // in both runs; the lines after it wait for the worker and come one frame later.
        const std::int64_t later = i == 0 ? 0 : 1;
        EXPECT_EQ(large.frames[i], small.frames[i] + later) << small.lines[i];
    }
    ASSERT_GE(small.firstNoteFrame, 0);
    EXPECT_EQ(large.firstNoteFrame, small.firstNoteFrame + 1);
}

TEST_F(GameManagerTest, NextNoteLabelsShowTheFittedKeyNamesUpToThePartsEnd) {
    openAt(17);
    ASSERT_TRUE(scene.waitForTurn());
    // C4 .. G4 lie on the fitted keyboard's first white keys, named 8 .. 12.
    using Labels = std::vector<std::string>;
    // The six labels begin with the expected note. The piece climbs five white keys and starts
    // over, which is why the sixth label is 8 again.
    EXPECT_EQ(scene.labels(), (Labels{"8", "9", "10", "11", "12", "8"}));
    // Stops with note 15 expected. Only notes 15 and 16 are left in the part that ends at 17, so
    // four labels are empty although the piece goes on to note 30.
    while (gm().currentNote < 15) {
        scene.tap(scene.noteName(gm().currentNote));
    }
    EXPECT_EQ(scene.labels(), (Labels{"8", "9", "", "", "", ""}));
    scene.tap(scene.noteName(15));
    EXPECT_EQ(scene.labels(), (Labels{"9", "", "", "", "", ""}));
    // A press without its release: the labels move on when the key goes down, and lifting the last
    // key would start the next part.
    scene.press(scene.noteName(16));
    EXPECT_EQ(scene.labels(), (Labels{"", "", "", "", "", ""}));
}

TEST_F(GameManagerTest, JudgesKeysAndBlinksTheExpectedKeyFromTheThirdWrongKeyInARow) {
    openAt(17);
    ASSERT_TRUE(scene.waitForTurn());
    // A note that the piece does not use, so it is wrong whichever note is expected.
    const std::string wrong = LessonScene::foreignNote;
    const std::string expected = scene.noteName(1);

    // This first wrong key must not count towards the blink below: the right key that follows sets
    // the count back to 0.
    scene.press(wrong);
    EXPECT_EQ(scene.colour(wrong), red);
    scene.release(wrong);
    EXPECT_EQ(scene.colour(wrong), scene.designed(wrong));
    scene.press(scene.noteName(0));
    EXPECT_EQ(scene.colour(scene.noteName(0)), green);
    scene.release(scene.noteName(0));

    // The right key started the count again: two wrong keys do not blink.
    scene.tap(wrong);
    scene.tap(wrong);
    EXPECT_EQ(scene.colour(expected), scene.designed(expected));
    scene.tap(wrong);
    // Taken right after the third wrong key, so the samples below are measured from the moment the
    // blink begins.
    const double blinkStart = scene.now();
    EXPECT_TRUE(isYellow(scene.colour(expected)));
    struct Sample {
        int frames;
        bool yellow;
    };
    // Two yellow flashes of 0.1 s with a gap of 0.1 s.
    for (const Sample& s : {Sample{1, true}, Sample{2, false}, Sample{3, false}, Sample{4, true},
                            Sample{5, true}, Sample{6, false}, Sample{8, false}}) {
        // The target is an absolute time from the blink's start, so the loop runs only what is
        // missing since the last sample. The samples fit a frame of 0.05 s: yellow at 0 and 0.05,
        // off at 0.1 and 0.15, yellow at 0.2 and 0.25, off from 0.3 on.
        scene.headless.runFor(blinkStart + s.frames * LessonScene::step - scene.now());
        EXPECT_EQ(isYellow(scene.colour(expected)), s.yellow) << "after " << s.frames << " frames";
    }
    EXPECT_EQ(scene.colour(expected), scene.designed(expected));

    scene.tap(wrong);
    EXPECT_TRUE(isYellow(scene.colour(expected))) << "every further wrong key blinks";
    // Pressed while the blink is still running: the green of the right key replaces the yellow at
    // once and the count of wrong keys returns to 0.
    scene.press(expected);
    EXPECT_EQ(scene.colour(expected), green);
    EXPECT_EQ(gm().failedPlayCount, 0);
    EXPECT_EQ(gm().currentNote, 2);
}

TEST_F(GameManagerTest, KeysPressedDuringTheDemonstrationAreIgnored) {
    openAt(17);
    ASSERT_TRUE(scene.waitForLoad());
    // Stops with the first note sounding, so note 0 is lit by the player and note 1 is the next
    // one in the piece.
    ASSERT_TRUE(scene.runUntil([&] { return scene.demonstrated.size() == 1; }));
    const std::string wrong = LessonScene::foreignNote;
    const std::string next = scene.noteName(1);

    // The note that comes next is ignored just like a wrong one, so what counts is whose turn it
    // is and not which key it was.
    for (const std::string& note : {wrong, next}) {
        scene.press(note);
        EXPECT_FALSE(gm().piano->isPressed(note)) << note;
        EXPECT_FALSE(gm().piano->voices.at(note)->isPlaying()) << note;
        EXPECT_EQ(scene.colour(note), scene.designed(note)) << note;
        scene.release(note);
    }
    EXPECT_EQ(gm().currentNote, 0);
    EXPECT_EQ(gm().failedPlayCount, 0);
    EXPECT_FALSE(gm().playMusicOnUnpress);
    // Kept down on purpose until the learner's turn, where its release is tested against the end
    // of the part.
    scene.press(wrong);

    // A release of the note the player is sounding lets that note go early.
    const std::string sounding = scene.noteName(0);
    ASSERT_EQ(scene.colour(sounding), green);
    scene.release(sounding);
    EXPECT_FALSE(gm().piano->isPressed(sounding));
    EXPECT_EQ(scene.colour(sounding), scene.designed(sounding));

    ASSERT_TRUE(scene.waitForTurn());
    EXPECT_EQ(scene.demonstrated, names(0, 17));

    // Lifting the key held since the demonstration does not end the repetition.
    for (int i = 0; i < 16; ++i) {
        scene.tap(scene.noteName(i));
    }
    scene.press(scene.noteName(16));
    scene.release(wrong);
    // The next part starts when the last note is let go. The foreign key's release must leave that
    // pending, and the single lesson line shows that nothing has started.
    EXPECT_TRUE(gm().playMusicOnUnpress);
    EXPECT_EQ(scene.lessonLines().size(), 1u);
}

TEST_F(GameManagerTest, APressAfterThePartsLastNoteIsJudgedAgainstTheNoteThatFollows) {
    openAt(17);
    ASSERT_TRUE(scene.waitForTurn());
    for (int i = 0; i < 16; ++i) {
        scene.tap(scene.noteName(i));
    }
    const std::string last = scene.noteName(16);
    const std::string following = scene.noteName(17);
    scene.press(last);
    // The part is complete but its last key is still down, which is the window in which further
    // presses are judged.
    EXPECT_TRUE(gm().playMusicOnUnpress);

    scene.press(last);
    // The same key that was right a moment ago is now wrong, because note 17 has become the
    // expected one.
    EXPECT_EQ(scene.colour(last), red);
    EXPECT_EQ(gm().failedPlayCount, 1);
    scene.press(following);
    EXPECT_EQ(scene.colour(following), green);
    // The extra note moves currentNote past the part's end, yet the next part still ends at 18:
    // progress grows by one for each repetition, not by the notes played beyond it.
    EXPECT_EQ(gm().currentNote, 18);
    EXPECT_EQ(scene.lessonLines().size(), 1u);

    scene.release(following);
    EXPECT_EQ(scene.lessonLines().back(), "playLessonMusic 10  18");
}

TEST_F(GameManagerTest, EasyModeHandsOverTheMomentTheDemonstrationEnds) {
    openAt(17);
    ASSERT_TRUE(scene.waitForLoad());
    // The moment the load was noticed; the times below are counted from it.
    const double loaded = scene.now();
    EXPECT_TRUE(gm().isPlayingLesson);
    EXPECT_EQ(gm().showPlaying->picture, gm().showPlayingON);

    // Runs to one step before the expected moment and then a single frame, so a start that is
    // early or late by a frame fails.
    scene.headless.runFor(1.0 - LessonScene::step);
    EXPECT_TRUE(scene.demonstrated.empty()) << "the demonstration waits a second";
    scene.headless.frames(1);
    EXPECT_EQ(scene.demonstrated.size(), 1u);

    // The last of the 17 notes starts 8 s into the playing and is held 0.25 s.
    const double handOver = loaded + 1.0 + 16 * LessonScene::noteSpacing + LessonScene::noteLength;
    scene.headless.runFor(handOver - LessonScene::step - scene.now());
    EXPECT_TRUE(gm().isPlayingLesson);
    scene.headless.frames(1);
    EXPECT_NEAR(scene.now(), handOver, 1e-9);
    EXPECT_FALSE(gm().isPlayingLesson);
    EXPECT_EQ(gm().showPlaying->picture, gm().showPlayingOFF);
    // The ready dialog belongs to hard mode; here the turn passes to the learner without asking.
    EXPECT_FALSE(gm().readyDialog->activeSelf());

    // The hand shows the expected note's finger, when it has one.
    const auto& fingers = gm().uiHand->fingers;
    // Note 0 shows finger entry 0 and note 1 entry 2, each alone. Note 2 has no finger, and then
    // the whole hand is hidden rather than left on the old one.
    EXPECT_TRUE(gm().uiHand->object().activeSelf());
    EXPECT_TRUE(fingers[0]->activeSelf());
    EXPECT_FALSE(fingers[2]->activeSelf());
    scene.tap(scene.noteName(0));
    EXPECT_TRUE(fingers[2]->activeSelf());
    EXPECT_FALSE(fingers[0]->activeSelf());
    scene.tap(scene.noteName(1));
    EXPECT_FALSE(gm().uiHand->object().activeSelf());
}

TEST_F(GameManagerTest, HardModeWaitsForReadyThenCountsDownWithTheKeyboardHidden) {
    // Stored before the opening so that the first demonstration already ends the way hard mode
    // does.
    chooseHardMode();
    openAt(17);
    ASSERT_TRUE(scene.waitForLoad());
    EXPECT_EQ(gm().isEasyMode, 0);
    EXPECT_EQ(gm().gameModeButton->activeImage, 0);

    ASSERT_TRUE(scene.runUntil([&] { return gm().readyDialog->activeSelf(); }));
    EXPECT_EQ(scene.demonstrated.size(), 17u);
    // The demonstration is over, but the flag stays set through the dialog and the countdown, so
    // the learner's keys are not judged until the turn is really handed over.
    EXPECT_TRUE(gm().isPlayingLesson);
    scene.headless.runFor(1.0);
    EXPECT_TRUE(gm().isPlayingLesson) << "the learner's turn waits for the ready button";

    scene.click("actionReadyToPlay");
    const double ready = scene.now();
    EXPECT_FALSE(gm().readyDialog->activeSelf());
    // The keyboard stays visible for half a second after the button; the test stops one step short
    // of that and then takes the deciding frame.
    scene.headless.runFor(0.5 - LessonScene::step);
    EXPECT_TRUE(keyboard().activeSelf());
    EXPECT_FALSE(countdown().activeSelf());
    scene.headless.frames(1);
    EXPECT_FALSE(keyboard().activeSelf());
    EXPECT_TRUE(countdown().activeSelf());
    EXPECT_EQ(gm().uiCountdown->text->text, "3...");

    // Counting 3, 2, 1 takes a second each, and "0..." stays 0.2 s.
    const double turn = ready + 0.5 + 3.2;
    scene.headless.runFor(turn - LessonScene::step - scene.now());
    EXPECT_TRUE(gm().isPlayingLesson);
    EXPECT_FALSE(keyboard().activeSelf());
    scene.headless.frames(1);
    EXPECT_NEAR(scene.now(), turn, 1e-9);
    EXPECT_FALSE(gm().isPlayingLesson);
    EXPECT_TRUE(keyboard().activeSelf());
    EXPECT_FALSE(countdown().activeSelf());
    EXPECT_EQ(gm().showPlaying->picture, gm().showPlayingOFF);
}

TEST_F(GameManagerTest, ModeChangeStoresTheModeAndReplaysAtOnce) {
    openAt(17);
    ASSERT_TRUE(scene.waitForLoad());
    // Interrupts the demonstration while its third note, note 2, is down, so that the change has a
    // sounding key to let go.
    ASSERT_TRUE(scene.runUntil([&] { return scene.demonstrated.size() == 3; }));
    const std::string sounding = scene.noteName(2);
    ASSERT_EQ(scene.colour(sounding), green);
    scene.demonstrated.clear();

    EXPECT_EQ(gm().modeCaption->text, "Easy");
    scene.click("gameModeButton");
    EXPECT_EQ(gm().isEasyMode, 0);
    EXPECT_EQ(gm().modeCaption->text, "Hard");
    // The fallback is 1, the easy mode, so a setting that was never stored would fail here instead
    // of passing as 0.
    EXPECT_EQ(scene.engine().settings().getInt("isEasyMode", 1), 0);
    EXPECT_EQ(scene.lessonLines(),
              (std::vector<std::string>{"playLessonMusic 0  17", "playLessonMusic 0  17"}));
    // The replay begins by releasing what the old demonstration held; otherwise the key would stay
    // lit and its voice would keep sounding.
    EXPECT_EQ(scene.colour(sounding), scene.designed(sounding));
    EXPECT_FALSE(gm().piano->voices.at(sounding)->isPlaying());

    // The replay runs whole, and ends as hard mode does.
    ASSERT_TRUE(scene.runUntil([&] { return gm().readyDialog->activeSelf(); }));
    // Exactly 17 names in order also show that the interrupted demonstration stopped: had it run
    // on beside the new one, its notes would be mixed in.
    EXPECT_EQ(scene.demonstrated, names(0, 17));
    EXPECT_TRUE(gm().isPlayingLesson);

    // The next lesson screen starts in the stored mode.
    scene.open(scene.musicPath, scene.metaPath);
    EXPECT_EQ(gm().isEasyMode, 0);
    EXPECT_EQ(gm().gameModeButton->activeImage, 0);
    EXPECT_EQ(gm().modeCaption->text, "Hard");
}

TEST_F(GameManagerTest, ButtonsRestartTheDemonstrationWithTheirPart) {
    struct Case {
        const char* button;
        const char* line;
        const char* count;
        int start;
        int end;
        int stored;
    };
    // The button that starts from the beginning plays one note but leaves the stored 17 alone, so
    // going back loses no progress. The one for more notes stores 18 at once, without waiting for
    // a repetition.
    const Case cases[] = {
        {"actionReplay", "playLessonMusic 0  17", "17 / 22", 0, 17, 17},
        {"actionStartLessonFromBegin", "playLessonMusic 0  1", "1 / 12", 0, 1, 17},
        {"actionMoreMaxNote", "playLessonMusic 10  18", "8 / 12", 10, 18, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A scene per button, so that one button's change of part or progress cannot reach the
        // next case.
        LessonScene fresh;
        openUsualPiece(fresh, 17);
        ASSERT_TRUE(fresh.waitForLoad());
        ASSERT_TRUE(fresh.waitForTurn());
        GameManager& m = *fresh.gm;
        const std::string held = fresh.noteName(0);
        // Left down through the click. It also moves the expected note to 1, so a currentNote
        // equal to the part's start shows that the restart reset it.
        fresh.press(held);
        fresh.demonstrated.clear();

        fresh.click(c.button);
        EXPECT_EQ(fresh.lessonLines(), (std::vector<std::string>{"playLessonMusic 0  17", c.line}));
        EXPECT_EQ(m.noteCountText->text, c.count);
        EXPECT_TRUE(m.isPlayingLesson);
        EXPECT_EQ(m.currentNote, c.start);
        EXPECT_EQ(fresh.colour(held), fresh.designed(held));
        EXPECT_FALSE(m.piano->voices.at(held)->isPlaying());
        EXPECT_EQ(fresh.storedProgress(), c.stored);

        ASSERT_TRUE(fresh.waitForTurn());
        EXPECT_EQ(fresh.demonstrated, names(c.start, c.end));
    }
}

TEST_F(GameManagerTest, MoreNotesAtTheEndOfALearnedPiecePlaysTheLastSliceAgain) {
    // The stored value 31 is one past the last note; the part is still cut to the piece's 30
    // notes.
    openAt(pieceLength + 1);
    ASSERT_TRUE(scene.waitForLoad());
    EXPECT_EQ(scene.lessonLines(), std::vector<std::string>{"playLessonMusic 0  30"});
    EXPECT_EQ(gm().noteCountText->text, "30 / 30");

    scene.click("actionMoreMaxNote");
    // There is no note left to add, so the part becomes the slice from the last inner cut, 20, to
    // the end, and the count is 30 - 20 = 10 of 10.
    EXPECT_EQ(scene.lessonLines().back(), "playLessonMusic 20  30");
    EXPECT_EQ(gm().noteCountText->text, "10 / 10");
    EXPECT_FALSE(gm().doneDialog->activeSelf());
    // Asking for more at the end must not push the progress beyond the value that means learned.
    EXPECT_EQ(scene.storedProgress(), pieceLength + 1);
}

TEST_F(GameManagerTest, RepeatingTheWholePieceShowsTheDoneDialog) {
    // Progress 30 already covers the whole piece but is not yet learned, so one repetition takes
    // it to 31.
    openAt(pieceLength);
    ASSERT_TRUE(scene.waitForLoad());
    EXPECT_EQ(reminderLine(), std::string("Continue to learn ") + LessonScene::musicName);
    ASSERT_TRUE(scene.waitForTurn());
    EXPECT_EQ(gm().noteCountText->text, "30 / 30");
    EXPECT_FLOAT_EQ(pieceBar(), 29.0f / 30.0f);
    scene.repeatPart();
    EXPECT_TRUE(gm().doneDialog->activeSelf());
    // The bar reaches 1 only now: with progress 31 the notes before it are 30 of 30.
    EXPECT_FLOAT_EQ(pieceBar(), 1.0f);
    EXPECT_EQ(reminderLine(), std::string("Repeat ") + LessonScene::musicName);
    // No further part is started behind the dialog, so the opening's line stays the only one.
    EXPECT_EQ(scene.lessonLines().size(), 1u);
    const MusicMeta stored = FileParser::loadMeta(scene.metaPath);
    EXPECT_EQ(stored.progress, pieceLength + 1);
    EXPECT_EQ(stored.isDone, 1);

    // Past the last note nothing is expected: a key only sounds.
    const std::string note = scene.noteName(0);
    // Sounds without being coloured or counted as a mistake, because no note is left to judge it
    // against.
    scene.press(note);
    EXPECT_TRUE(gm().piano->isPressed(note));
    EXPECT_EQ(scene.colour(note), scene.designed(note));
    EXPECT_EQ(gm().failedPlayCount, 0);
}

// A folder in the progress file's place: no save succeeds until it is gone.
TEST_F(GameManagerTest, ANoticeShowsWhileProgressIsNotSavedAndTheLessonGoesOn) {
    // A path that is a directory can be neither read nor written as a file, so the lesson begins
    // at progress 1 and its saves fail.
    Files::createDirectory(scene.metaPath);
    scene.open(scene.writePiece(LessonScene::piece(pieceLength, {10, 20})), scene.metaPath);
    ASSERT_TRUE(scene.waitForTurn());
    Object& notice = *gm().progressNotice;
    EXPECT_FALSE(notice.activeSelf()) << "nothing has failed to save yet";

    scene.repeatPart();
    EXPECT_TRUE(notice.activeSelf());
    // The progress in memory grows to 2 although nothing could be stored; the lesson does not
    // depend on the save.
    EXPECT_EQ(scene.lessonLines().back(), "playLessonMusic 0  2");
    ASSERT_TRUE(scene.waitForTurn());
    scene.click("actionMoreMaxNote");
    // A second failed save keeps the notice up, and the part still grows by one.
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_EQ(scene.lessonLines().back(), "playLessonMusic 0  3");

    // Removes the empty directory, so the next save can create the file in its place.
    std::filesystem::remove(scene.metaPath);
    ASSERT_TRUE(scene.waitForTurn());
    scene.repeatPart();
    EXPECT_FALSE(notice.activeSelf());
    // One save that succeeds is enough to catch up: it writes the current value, 4, and not the
    // steps that were missed.
    EXPECT_EQ(scene.storedProgress(), 4);
}

TEST_F(GameManagerTest, WithoutAProgressPathTheProgressGoesToTheDataDirectory) {
    scene.open(scene.writePiece(LessonScene::piece(pieceLength, {10, 20})), std::nullopt);
    ASSERT_TRUE(scene.waitForLoad());
    const std::string shared = Files::join(scene.headless.dataDirectory(), "tmp.meta");
    EXPECT_TRUE(scene.log.contains("musicMetaFile=" + shared));
    scene.click("actionMoreMaxNote");
    // A lesson without stored progress starts at 1, so one click for more notes stores 2 in the
    // shared file.
    EXPECT_EQ(FileParser::loadMeta(shared).progress, 2);
}

TEST_F(GameManagerTest, BackLeavesForTheLibraryAndKeepsTheHandOver) {
    // An empty builder is enough: the test only asks which screen is open after the button.
    scene.engine().registerScreen("ServerMusic", [](Object&) {});
    openAt(17);
    ASSERT_TRUE(scene.waitForLoad());
    // Clicked within the second before the first note, so nothing has been demonstrated yet and
    // the list must stay empty.
    scene.click("toMenu");
    scene.headless.frames(1);
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
    // These are static fields, so they outlast the controller and can be read through the class
    // after its screen is gone.
    EXPECT_EQ(GameManager::musicFile, scene.musicPath);
    EXPECT_EQ(GameManager::musicMetaFile, scene.metaPath);
    EXPECT_EQ(GameManager::musicName, LessonScene::musicName);
    // The demonstration ended with the screen.
    scene.headless.runFor(10.0);
    EXPECT_TRUE(scene.demonstrated.empty());
}

TEST_F(GameManagerTest, FreePlaySoundsAndLightsEveryKeyAndLoadsNothing) {
    // The last argument opens the screen for free play; no piece or progress file is written
    // beforehand, so an attempt to load would show in the log.
    scene.open(scene.musicPath, scene.metaPath, true);
    scene.headless.runFor(2.0);
    EXPECT_EQ(gm().learningManager.get(), nullptr);
    EXPECT_FALSE(scene.log.contains("starting lesson"));

    for (const std::string note : {"C4", "F#4", "B4"}) {
        scene.press(note);
        EXPECT_TRUE(gm().piano->isPressed(note)) << note;
        EXPECT_TRUE(gm().piano->voices.at(note)->isPlaying()) << note;
        EXPECT_EQ(scene.colour(note), green) << note;
        scene.release(note);
        EXPECT_FALSE(gm().piano->isPressed(note)) << note;
        EXPECT_EQ(scene.colour(note), scene.designed(note)) << note;
    }

    // Keys past "B6" have no note name.
    gm().uiPiano->setFirstOctaveNum(5);
    scene.log.clear();
    gm().uiPiano->pressKey("20");
    gm().uiPiano->unPressKey("20");
    EXPECT_TRUE(gm().piano->pressedButtons.empty());
    EXPECT_TRUE(scene.log.errors().empty());

    for (const char* button : lessonButtons) {
        scene.click(button);
    }
    EXPECT_TRUE(scene.lessonLines().empty());
    EXPECT_TRUE(scene.log.errors().empty());
    // The lesson buttons do nothing here, so none of them may create a progress file.
    EXPECT_FALSE(Files::exists(scene.metaPath));
}

TEST_F(GameManagerTest, ButtonsDuringTheCountdownGiveTheKeyboardBack) {
    for (const char* button : lessonButtons) {
        SCOPED_TRACE(button);
        LessonScene fresh;
        // Each case opens a scene of its own, so the fixture's chooseHardMode, which acts on the
        // fixture's scene, would not reach this one.
        fresh.engine().settings().setInt("isEasyMode", 0);
        openUsualPiece(fresh, 17);
        ASSERT_TRUE(fresh.waitForLoad());
        GameManager& m = *fresh.gm;
        ASSERT_TRUE(fresh.runUntil([&] { return m.readyDialog->activeSelf(); }));
        fresh.click("actionReadyToPlay");
        // Past the half second after which the keyboard is hidden and about a second into the
        // count, so the click lands in the middle of the countdown.
        fresh.headless.runFor(1.5);
        ASSERT_FALSE(m.uiPiano->object().activeSelf());

        fresh.click(button);
        EXPECT_TRUE(m.uiPiano->object().activeSelf());
        EXPECT_FALSE(m.uiCountdown->object().activeSelf());
        EXPECT_EQ(fresh.lessonLines().size(), 2u);
        EXPECT_TRUE(m.isPlayingLesson);

        // The countdown cut short never hands over.
        fresh.headless.runFor(3.0);
        EXPECT_TRUE(m.isPlayingLesson);
        EXPECT_TRUE(m.uiPiano->object().activeSelf());
        EXPECT_FALSE(m.uiCountdown->object().activeSelf());
    }
}

TEST_F(GameManagerTest, APieceThatCannotBeLoadedOrFittedLeavesTheScreenUsableAndWritesNothing) {
    const auto withNote = [](std::string name) {
        MusicData music = LessonScene::piece(pieceLength, {10, 20});
        // Index 5 is reported as note 6, because the error message counts notes from one.
        music.notes[5].name = std::move(name);
        return music;
    };
    // One bad piece: how it gets on disk, whether progress was stored before it, and which words
    // the error must hold.
    struct Case {
        const char* what;
        std::function<void(const LessonScene&)> write;
        std::optional<int> storedProgress;
        // Found in the one error line that is not the fitting's own check.
        std::string reason;
        std::string validationLine;
    };
    const std::string fitting = "cannot be fitted";
    const Case cases[] = {
        {"missing file", [](const LessonScene&) {}, std::nullopt, "piece.msc", ""},
        {"not JSON",
         [](const LessonScene& s) { Files::writeText(s.musicPath, "a tune, not JSON"); }, 5,
         "piece.msc", ""},
        {"not JSON and read on a worker",
         [](const LessonScene& s) {
             // One character more than readAtOnceBytes, so the failure happens on the worker and
             // must still reach the log and take the loading notice down.
             Files::writeText(s.musicPath, std::string(GameManager::readAtOnceBytes + 1, 'a'));
         },
         5, "piece.msc", ""},
        {"no notes", [](const LessonScene& s) { s.writePiece(LessonScene::piece(0, {})); },
         std::nullopt, fitting, ""},
        {"name outside the table", [&](const LessonScene& s) { s.writePiece(withNote("C7")); }, 5,
         R"(Note 6 is "C7")", ""},
        {"silent notes alone",
         [](const LessonScene& s) {
             MusicData music = LessonScene::piece(3, {});
             for (NoteData& note : music.notes) {
                 // The notes stay but have no names, so there is no pitch from which a keyboard
                 // range could be fitted.
                 note.name.clear();
             }
             s.writePiece(music);
         },
         std::nullopt, fitting, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LessonScene fresh;
        c.write(fresh);
        std::optional<std::string> before;
        if (c.storedProgress) {
            fresh.storeProgress(*c.storedProgress);
            // The whole text is kept, not just the number, so that any rewrite of the file that
            // changes its text is noticed.
            before = Files::readText(fresh.metaPath);
        }
        fresh.open(fresh.musicPath, fresh.metaPath);
        // A fixed time instead of waitForLoad, since the load is meant to fail and there is
        // nothing to wait for.
        fresh.headless.runFor(2.0);
        GameManager& m = *fresh.gm;

        std::vector<std::string> causes;
        bool validated = false;
        for (const std::string& line : fresh.log.errors()) {
            // The fitting's own lines are sorted out here, so that the cause of the failure must
            // be the single line that remains.
            if (line.starts_with("music contain")) {
                validated = validated || line == c.validationLine;
            } else {
                causes.push_back(line);
            }
        }
        // The next line reads causes[0], so an empty list has to end the test before it.
        ASSERT_EQ(causes.size(), 1u);
        EXPECT_NE(causes[0].find(c.reason), std::string::npos) << causes[0];
        EXPECT_EQ(validated, !c.validationLine.empty());
        EXPECT_EQ(m.learningManager.get(), nullptr);
        EXPECT_FALSE(m.loadingNotice->activeSelf());
        EXPECT_EQ(m.uiPiano->firstOctaveNum, 1) << "the keyboard keeps its design range";
        EXPECT_TRUE(fresh.lessonLines().empty());

        // Drops the expected error, so the check after the clicks sees only what the buttons
        // caused.
        fresh.log.clear();
        for (const char* button : lessonButtons) {
            fresh.click(button);
        }
        EXPECT_TRUE(fresh.lessonLines().empty());
        EXPECT_TRUE(fresh.log.errors().empty());
        fresh.press("C4");
        EXPECT_TRUE(m.piano->isPressed("C4")) << "a key still sounds";
        EXPECT_EQ(fresh.colour("C4"), fresh.designed("C4")) << "but is not judged";

        if (before) {
            EXPECT_EQ(Files::readText(fresh.metaPath), *before);
        } else {
            // Without earlier progress no file may appear: a failed piece must not leave a
            // progress entry behind.
            EXPECT_FALSE(Files::exists(fresh.metaPath));
        }
    }
}

TEST_F(GameManagerTest, APieceWiderThanTheKeyboardIsDemonstratedToItsEnd) {
    // C2 to C6 spans more keys than a keyboard designed with three octaves
    // has: the notes without a key are heard but not lit, and the learner's
    // turn still comes.
    MusicData music;
    // Hides the helper function of the same name within this test, which is why the expected notes
    // are spelled out below.
    const char* names[] = {"C2", "C6", "C4"};
    for (int i = 0; i < 3; ++i) {
        music.notes.push_back({names[i], LessonScene::noteLength,
                               LessonScene::noteSpacing * static_cast<float>(i), 0, 1.0f, 0, 0});
    }
    // The function gets the controller before it is set up, so the keyboard is already cut to
    // three octaves when the piece is fitted.
    scene.open(scene.writePiece(music), scene.storeProgress(3), false,
               [](GameManager& manager) { manager.uiPiano->octaves.resize(3); });
    ASSERT_TRUE(scene.waitForLoad());
    // Makes sure that the piece really has a note without a key; otherwise the test would pass
    // without trying the case.
    ASSERT_FALSE(gm().uiPiano->keys.contains("C6"));
    EXPECT_TRUE(scene.waitForTurn());
    EXPECT_EQ(scene.demonstrated, (std::vector<std::string>{"C2", "C6", "C4"}));
    // The range is reported once and is no reason to stop, unlike the errors of a piece that
    // cannot be loaded.
    EXPECT_EQ(scene.log.errors(), std::vector<std::string>{"music contain too many keys"});
}

TEST_F(GameManagerTest, TheKeyboardFitsAgainWhenItsAreaChangesSize) {
    openAt(1);
    ASSERT_TRUE(scene.waitForLoad());
    Object& area = *keyboard().parent();
    const float fittedWidth = keyboard().rect.sizeDelta.x;
    area.rect.sizeDelta.x *= 2.0f; // as the sizer does after a window resize
    scene.headless.frames(1);
    // The keyboard follows its parent's width, so twice the area gives about twice the width; one
    // unit is allowed for rounding.
    EXPECT_NEAR(keyboard().rect.sizeDelta.x, 2.0f * fittedWidth, 1.0f);
    const float refitted = keyboard().rect.sizeDelta.x;
    scene.headless.frames(3);
    // Exact equality on purpose: with the area unchanged a further fit must not let the width
    // creep from frame to frame.
    EXPECT_EQ(keyboard().rect.sizeDelta.x, refitted);
}

TEST_F(GameManagerTest, NextNoteLabelsFollowTheKeysRenamedByARefit) {
    // At 80 dpi the wider window widens the range past "C3": the keyboard's
    // first octave moves down and every key is renamed.
    scene.engine().screen() = {1280, 800, 80.0f};
    scene.engine().platform().isDevelopmentPreview = true;
    openAt(17);
    ASSERT_TRUE(scene.waitForTurn());
    for (const char* note : {"C4", "D4", "E4"}) {
        scene.tap(note);
    }
    const std::vector<std::string> before = scene.labels();
    const int firstOctave = gm().uiPiano->firstOctaveNum;

    scene.engine().screen() = {1500, 600, 80.0f};
    OnResizeListener::callAll(); // as the window does when it is resized
    scene.headless.frames(2);
    // If the range stayed the same, the label checks below would say nothing about renamed keys.
    ASSERT_NE(gm().uiPiano->firstOctaveNum, firstOctave) << "the keys were not renamed";
    const std::vector<std::string> after = scene.labels();
    EXPECT_NE(after, before);
    for (std::size_t i = 0; i < after.size(); ++i) {
        // After three taps note 3 is expected, so the six labels stand for notes 3 to 8, all
        // inside the part that ends at 17; none is empty and each has a key to look up.
        const std::string& note = scene.noteName(gm().currentNote + static_cast<int>(i));
        EXPECT_EQ(after[i], gm().uiPiano->keys.at(note)->getNumberName()) << i;
    }
    // The key that bears the first label's name is the expected one.
    const std::string expected = scene.noteName(gm().currentNote);
    const auto& keyObjects = gm().uiPiano->keyObjects;
    // Searches as the learner would, by the name shown on the label, and then presses that key by
    // its object name. Green proves that label, key and judged note agree after the rename.
    const auto named = std::find_if(keyObjects.begin(), keyObjects.end(), [&](Object* key) {
        return key->getComponent<UIPianoKey>()->getNumberName() == after[0];
    });
    ASSERT_NE(named, keyObjects.end());
    gm().uiPiano->pressKey((*named)->name());
    EXPECT_EQ(scene.colour(expected), green);
}

// Design data that misses a part the controller needs: awake names the part in
// one error line and the controller is never set up, so nothing of the lesson
// runs, while the rest of the screen does.
TEST(GameManagerDesignData, AMissingPartIsReportedOnceAndTheLessonNeverStarts) {
    struct Case {
        const char* field;
        std::function<void(GameManager&)> drop;
    };
    // One case for each field, cleared before the controller wakes; a list element is reported
    // with its index, as in "nextNotes[2]".
    const Case cases[] = {
        {"uiPiano", [](GameManager& m) { m.uiPiano = nullptr; }},
        {"piano", [](GameManager& m) { m.piano = nullptr; }},
        {"pianoPlayer", [](GameManager& m) { m.pianoPlayer = nullptr; }},
        {"uiCountdown", [](GameManager& m) { m.uiCountdown = nullptr; }},
        {"uiHand", [](GameManager& m) { m.uiHand = nullptr; }},
        {"gameModeButton", [](GameManager& m) { m.gameModeButton = nullptr; }},
        {"showPlaying", [](GameManager& m) { m.showPlaying = nullptr; }},
        {"nextNotes[2]", [](GameManager& m) { m.nextNotes[2] = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        LessonScene scene;
        scene.open(scene.writePiece(LessonScene::piece(pieceLength, {10, 20})),
                   scene.storeProgress(17), false, c.drop);
        // Far longer than the four frames a normal start takes to load, so a lesson that began in
        // spite of the error would show in the log.
        scene.headless.runFor(3.0);
        EXPECT_EQ(scene.log.errors(),
                  std::vector<std::string>{"GameManager on 'gameManager': the editor-set field '" +
                                           std::string(c.field) + "' is not set"});
        EXPECT_FALSE(scene.log.contains("starting lesson"));
        EXPECT_EQ(scene.gm->learningManager.get(), nullptr);
        EXPECT_TRUE(scene.lessonLines().empty());
    }
}

TEST_F(GameManagerTest, WithoutItsModeButtonTheKeysAreSilentAndTheScreenRunsOn) {
    scene.engine().registerScreen("ServerMusic", [](Object&) {});
    // Only the controller's field is cleared; the button itself stays on the screen and is clicked
    // further down.
    scene.open(scene.writePiece(LessonScene::piece(pieceLength, {10, 20})), scene.storeProgress(17),
               false, [](GameManager& m) { m.gameModeButton = nullptr; });
    scene.headless.runFor(3.0);
    // The one line about the missing field is expected; it is cleared so that the last error check
    // covers only the input that follows.
    ASSERT_EQ(scene.log.errors().size(), 1u);
    scene.log.clear();

    // The keyboard reaches the piano only through the controller.
    scene.press("C4");
    EXPECT_FALSE(gm().piano->isPressed("C4"));
    EXPECT_FALSE(gm().piano->voices.at("C4")->isPlaying());
    EXPECT_EQ(scene.colour("C4"), scene.designed("C4"));
    scene.release("C4");

    // The piano itself still plays from the computer keyboard.
    scene.engine().input().queueKey("z", true);
    scene.headless.frames(1);
    EXPECT_TRUE(gm().piano->voices.at("D1")->isPlaying());

    for (const char* button : lessonButtons) {
        scene.click(button);
    }
    scene.headless.runFor(3.0);
    EXPECT_TRUE(scene.lessonLines().empty());
    EXPECT_TRUE(scene.log.errors().empty());
    // Leaving still works without a controller that was set up, so the learner is not stuck on
    // this screen.
    scene.click("toMenu");
    scene.headless.frames(1);
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
}

} // namespace
} // namespace ks

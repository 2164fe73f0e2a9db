/*
 * Feeds short text scripts to a ScriptRunner and compares the printed lines, the exit status and
 * the effect on the engine with what each command promises. The fixture builds one small screen
 * with a label, a button, a hidden object and a single piano key, and run() plays a script on it
 * with a fresh runner and stream. Answers start with '=', refusals with '!' and log lines with the
 * engine's time. The engine outlives the runner within a test, so the clock, the screen and the
 * click count carry over from one run to the next.
 */
#include "app/ScriptRunner.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ks {
namespace {

class ScriptRunnerTest : public ::testing::Test {
protected:
    // A frame is 0.25 s, which binary floating point holds exactly, so the expected times need no
    // rounding. The clock already stands at 0.25 s when a script starts: a first command that
    // takes one frame logs at 0.500.
    ScriptRunnerTest() : headless(0.25) {
        EventSystem::install(headless.engine());
        // Registered but not loaded, so that a script's screen command has somewhere to go; the
        // child shows whether it got there.
        headless.engine().registerScreen("Other", [](Object& root) { root.createChild("other"); });
        headless.build([this](Object& root) {
            Object& label = root.createChild("label");
            label.addComponent<Text>().text = "17 / 22";
            Object& key = root.createChild("key");
            key.rect = RectTransform::at({0.0f, 0.0f}, {100.0f, 100.0f});
            key.addComponent<Image>().color = {0.0f, 1.0f, 0.0f, 1.0f};
            key.addComponent<Button>().addDesignAction([this] {
                ++clicks;
                Log::info("clicked");
            });
            root.createChild("hidden").setActive(false);
            Object& piano = root.createChild("piano");
            piano.addComponent<UIPiano>();
            Object& c4 = piano.createChild("40");
            c4.rect = RectTransform::at({200.0f, 0.0f}, {100.0f, 100.0f});
            c4.addComponent<Image>();
            c4.addComponent<UIPianoKey>().onKeyPress = [](const std::string& keyNum) {
                Log::info("pressed ", keyNum);
            };
        });
        // The keyboard's own numbering needs octaves; one key by hand will do.
        Object& piano = *headless.engine().root().find("piano");
        // Scripts name notes while the key objects carry numbers: C4 leads to object 40, and its
        // press logs 40.
        piano.getComponent<UIPiano>()->keys["C4"] = piano.find("40")->getComponent<UIPianoKey>();
    }

    // Plays the script to its end and gives back what was printed, log lines included. The
    // runner's step is the engine's own 0.25 s. The default budget is the largest 64-bit number,
    // so a test that wants to run out of frames passes its own.
    std::string run(const std::string& script, int expectedStatus,
                    std::int64_t frameBudget = std::numeric_limits<std::int64_t>::max()) {
        std::ostringstream out;
        ScriptRunner runner(headless.engine(), out, {}, {0.25, frameBudget});
        std::istringstream in(script);
        // EXPECT and not ASSERT, which returns without a value and so cannot stand in a function
        // that returns a string.
        EXPECT_EQ(runner.run(in), expectedStatus) << out.str();
        return out.str();
    }

    test::HeadlessEngine headless;
    int clicks = 0;
};

TEST_F(ScriptRunnerTest, QueriesAndLogLinesInTheirFormats) {
    // The clock goes from 0.25 s to 0.75 s over the two frames, then the tap takes one frame for
    // the press and one for the release.
    const std::string out = run("# a comment\n"
                                "text label\n"
                                "active hidden   # hidden objects report false\n"
                                "color key\n"
                                "frames 2\n"
                                "tap key\n", // down at 1.0 s, up (the click) at 1.25 s
                                0);
    EXPECT_EQ(out, "= text label \"17 / 22\"\n"
                   "= active hidden false\n"
                   "= color key 0,1,0,1\n"
                   "1.250 I clicked\n");
    EXPECT_EQ(clicks, 1);
}

// The sharp of a note name is no comment; one after a space is.
TEST_F(ScriptRunnerTest, ACommentStartsAtTheLineStartOrAfterASpace) {
    Object& piano = *headless.engine().root().find("piano");
    // A second name for the same key, so its press still logs 40. Were the line cut at the sharp,
    // only 'key C' would be left and the command would lack an argument.
    piano.getComponent<UIPiano>()->keys["C#4"] = piano.find("40")->getComponent<UIPianoKey>();
    const std::string out = run("  # indented comment\n"
                                "key C#4 down # pressed\n"
                                "key C#4 up\t# let go\n",
                                0);
    EXPECT_EQ(out, "0.500 I pressed 40\n");
}

TEST_F(ScriptRunnerTest, CommandsThatCannotBeCarriedOutAreReportedAndFailTheRun) {
    // A refused command does not end the script: after five refusals the screen still changes and
    // the last query is answered. The status stays 1 although the last command succeeded.
    const std::string out = run("text nowhere\n"
                                "tap hidden\n"
                                "frobnicate\n"
                                "run soon\n"
                                "key D4 down\n"
                                "screen Other\n"
                                "active other\n",
                                1);
    EXPECT_EQ(out, "! no object 'nowhere'\n"
                   "! tap: 'hidden' is not visible\n"
                   "! unknown command 'frobnicate'\n"
                   "! run: not a duration: soon\n"
                   "! key: no key for note 'D4'\n"
                   "= active other true\n");
}

TEST_F(ScriptRunnerTest, EachRefusalNamesItsCommandAndReason) {
    // Each line runs as a script of its own, and the output is compared whole, so a refusal gives
    // one reason only. 'midi C4 on' is well formed and gets as far as the absent input, while the
    // faulty MIDI lines are refused for their arguments first. A day is 86400 s, or 345600 frames
    // of 0.25 s, so 345601 is one frame too many.
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"screen", "! screen: needs 1 argument(s)\n"},
        {"lesson", "! lesson: needs 1 argument(s)\n"},
        {"key C4", "! key: needs 2 argument(s)\n"},
        {"key C4 sideways", "! key: expected down or up, not sideways\n"},
        {"down key x", "! down: not a count: x\n"},
        {"up nowhere", "! no object 'nowhere'\n"},
        {"frames -1", "! frames: not a count: -1\n"},
        {"text key", "! text: 'key' has no text\n"},
        {"color label", "! color: 'label' has no image\n"},
        {"editor x.msc", "! editor: screen 'MusicEditor' is not registered\n"},
        {"keyup", "! keyup: needs 1 argument(s)\n"},
        {"screen Nowhere", "! screen: screen 'Nowhere' is not registered\n"},
        // Durations and counts that would hang the run or mean nothing.
        {"run nan", "! run: not a duration: nan\n"},
        {"run inf", "! run: not a duration: inf\n"},
        {"run 1e300", "! run: duration 1e300 is more than a day\n"},
        {"run 86400.5", "! run: duration 86400.5 is more than a day\n"},
        {"frames 345601", "! frames: count 345601 is more than a day\n"}, // at 0.25 s a frame
        {"frames 1e3", "! frames: not a count: 1e3\n"},
        // MIDI notes are names of the note table or MIDI note numbers.
        {"midi C4", "! midi: needs 2 argument(s)\n"},
        {"midi H4 on", "! midi: no note 'H4'\n"},
        {"midi 128 on", "! midi: no note '128'\n"},
        {"midi C4 on 0", "! midi: velocity 0 is not in 1..127\n"},
        {"midi C4 on 128", "! midi: velocity 128 is not in 1..127\n"},
        {"midi C4 down", "! midi: expected on or off, not down\n"},
        {"midi C4 on", "! midi: no MIDI input in this run\n"},
        {"midi-device Piano plugged", "! midi-device: expected on or off, not plugged\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(std::string(c.line) + "\n", 1), c.printed) << c.line;
    }
}

TEST_F(ScriptRunnerTest, ATapOnSomethingCoveredOrScrolledAwayIsRefused) {
    Object& root = headless.engine().root();
    Object& list = root.createChild("list");
    list.rect = RectTransform::at({0.0f, 0.0f}, {100.0f, 100.0f}, {400.0f, 0.0f});
    auto& scroll = list.addComponent<ScrollList>();
    Object& rows = list.createChild("rows");
    scroll.content = &rows;
    for (int i = 0; i < 3; ++i) {
        Object& row = rows.createChild("row");
        row.rect = RectTransform::fill();
        // With rows of 80 in a view of 100, row[0] fits, while two rows before row[2] already take
        // up 160 and push it out of view.
        row.rect.sizeDelta.y = 80.0f;
        row.addComponent<Image>();
        // Counts into the same number as the key's button, so a total of one also proves that
        // neither refused tap clicked.
        row.addComponent<Button>().addDesignAction([this] { ++clicks; });
    }
    Object& cover = root.createChild("cover");
    // Smaller than the key, which is 100 by 100: part of the key stays free, and the tap is
    // refused all the same.
    cover.rect = RectTransform::at({0.0f, 0.0f}, {50.0f, 50.0f}, {25.0f, 25.0f});
    cover.addComponent<Image>();
    scroll.layoutContent();

    const std::string out = run("tap key\n"
                                "tap row[2]\n"
                                "tap row[0]\n",
                                1);
    EXPECT_EQ(out, "! tap: 'key' is out of reach, under 'cover'\n"
                   "! tap: 'row[2]' is out of reach\n");
    EXPECT_EQ(clicks, 1) << "only the row in view";
}

TEST_F(ScriptRunnerTest, AHiddenKeyboardTakesNoKeyPresses) {
    const std::string out = run("key C4 down\n"
                                "key C4 up\n",
                                0);
    EXPECT_EQ(out, "0.500 I pressed 40\n");

    // Hides the parent and leaves the key object itself active, so the refusal shows that
    // visibility is judged through the hierarchy.
    headless.engine().root().find("piano")->setActive(false);
    EXPECT_EQ(run("key C4 down\n", 1), "! key: the key for note 'C4' is not visible\n");
}

TEST_F(ScriptRunnerTest, AFrameBudgetRefusesEveryStepPastIt) {
    const double start = headless.now();
    // The first command spends two of the three frames. The second runs the one that is left
    // before it is refused, which is why 0.75 s pass in all, and the tap gets none.
    EXPECT_EQ(run("frames 2\n"
                  "frames 2\n"
                  "tap key\n",
                  1, 3),
              "! frames: the script's 3 frames are spent\n"
              "! tap: the script's 3 frames are spent\n");
    EXPECT_DOUBLE_EQ(headless.now() - start, 0.75);
}

TEST_F(ScriptRunnerTest, ADropReachesTheInputAsTheWindowPassesItOn) {
    const double start = headless.now();
    // The quotes keep a path with a space together as one argument.
    run("drop \"/music/my tune.mid\"\n", 0);
    EXPECT_EQ(headless.engine().input().droppedFiles(),
              std::vector<std::string>{"/music/my tune.mid"});
    EXPECT_DOUBLE_EQ(headless.now() - start, 0.25);
}

TEST(ScriptRunnerUsage, TheReadmeListsEveryCommandAsTheRunnerTakesIt) {
    std::ifstream file(KS_SOURCE_DIR "/README.md");
    std::ostringstream readme;
    readme << file.rdbuf();
    // The backquotes are part of the search, so a usage that is only the beginning of a longer one
    // in the text does not count. A file that cannot be read leaves the text empty and fails for
    // each usage.
    for (const std::string& usage : ScriptRunner::usages()) {
        EXPECT_NE(readme.str().find('`' + usage + '`'), std::string::npos) << usage;
    }
}

} // namespace
} // namespace ks

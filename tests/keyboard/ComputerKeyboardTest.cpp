#include "keyboard/ComputerKeyboard.h"
#include "keyboard/KeyboardScene.h"
#include "platform/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

using ::testing::ElementsAre;

// The designed six-octave keyboard, C1 to B6, played by key presses queued into the
// engine's input, as the window queues them; the keyboard's presses and
// releases are recorded in order.
class ComputerKeyboardTest : public ::testing::Test {
protected:
    ComputerKeyboardTest() {
        scene.area->addComponent<ComputerKeyboard>().piano = scene.piano;
        // Every note of the table has a key.
        scene.piano->setFirstOctaveNum(0);
        scene.record(played);
        scene.headless.frames(1);
    }

    void key(const std::string& name, bool down) {
        scene.engine().input().queueKey(name, down);
        scene.headless.frames(1);
    }
    // The notes a tap on each key plays, or "-" for none.
    std::vector<std::string> tapped(const std::vector<std::string>& keys) {
        std::vector<std::string> notes;
        for (const std::string& name : keys) {
            played.clear();
            key(name, true);
            key(name, false);
            notes.push_back(played.empty() ? "-" : played.front().substr(6));
        }
        return notes;
    }

    test::KeyboardScene scene{6};
    std::vector<std::string> played;
    LogCapture log;
};

TEST_F(ComputerKeyboardTest, TheHomeRowPlaysWhiteKeysAndTheRowAboveBlackOnes) {
    EXPECT_THAT(tapped({"a", "w", "s", "e", "d", "f", "t", "g", "y", "h", "u", "j", "k", "o", "l",
                        "p", ";", "'", "]"}),
                ElementsAre("C4 1", "C#4 1", "D4 1", "D#4 1", "E4 1", "F4 1", "F#4 1", "G4 1",
                            "G#4 1", "A4 1", "A#4 1", "B4 1", "C5 1", "C#5 1", "D5 1", "D#5 1",
                            "E5 1", "F5 1", "F#5 1"));
    // The piano's own test keys, and keys that are no piano key, play nothing.
    EXPECT_THAT(tapped({"z", "x", "q", "r", "i", "return"}),
                ElementsAre("-", "-", "-", "-", "-", "-"));
}

TEST_F(ComputerKeyboardTest, CAndVShiftAnOctaveWithinTheKeyboard) {
    const struct {
        const char* shift;
        int times;
        const char* aPlays;
        const char* semicolonPlays;
    } steps[] = {{"c", 1, "C3 1", "E4 1"},
                 {"c", 5, "C1 1", "E2 1"},
                 {"v", 4, "C5 1", "E6 1"},
                 {"v", 3, "C6 1", "-"}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.times; ++i) {
            key(step.shift, true);
            key(step.shift, false);
        }
        EXPECT_THAT(tapped({"a", ";"}), ElementsAre(step.aPlays, step.semicolonPlays))
            << step.shift << " x" << step.times;
    }
    EXPECT_EQ(log.infos().front(), "Computer keyboard: \"a\" plays C3");
}

TEST_F(ComputerKeyboardTest, KeysHeldTogetherSoundTogetherAndReleaseWhatTheyPressed) {
    scene.engine().input().queueKey("a", true);
    scene.engine().input().queueKey("d", true);
    scene.engine().input().queueKey("g", true);
    scene.headless.frames(1);
    EXPECT_THAT(played, ElementsAre("press C4 1", "press E4 1", "press G4 1"));
    played.clear();
    // An octave shift while "a" is held: its release lets go of the C4 it pressed.
    key("v", true);
    key("a", false);
    key("a", true);
    scene.engine().input().queueKey("d", false);
    scene.engine().input().queueKey("g", false);
    scene.headless.frames(1);
    EXPECT_THAT(played, ElementsAre("release C4", "press C5 1", "release E4", "release G4"));
}

TEST_F(ComputerKeyboardTest, AKeyStruckAndLiftedInOneFrameSoundsAndLetsGo) {
    scene.engine().input().queueKey("s", true);
    scene.engine().input().queueKey("s", false);
    scene.headless.frames(1);
    key("s", true);
    EXPECT_THAT(played, ElementsAre("press D4 1", "release D4", "press D4 1"));
}

} // namespace
} // namespace ks

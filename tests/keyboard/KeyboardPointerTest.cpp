/*
 * Queues pointer downs, moves and ups at points on the drawn keys, runs frames, and compares the
 * recorded note callbacks with the expected order. The points come from each key's laid-out screen
 * rectangle, so layout, hit testing and the piano's callbacks are exercised together. Queued
 * events take effect when a frame runs, so a test calls frame() before it reads the log.
 */
#include "keyboard/KeyboardScene.h"
#include "keyboard/UIPianoKey.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ks {
namespace {

using ::testing::ElementsAre;

// Pointer events through the event system onto the designed keyboard, whose
// first octave starts at "C4"; presses and releases are recorded in order.
class KeyboardPointerTest : public ::testing::Test {
protected:
    KeyboardPointerTest() {
        // The octave number counts from zero at C1, so 3 makes the three octaves run from C4 to
        // B6.
        scene.piano->setFirstOctaveNum(3);
        scene.piano->onKeyPress = [this](const std::optional<std::string>& note, float) {
            log.push_back("press " + note.value_or("<none>"));
        };
        scene.piano->onKeyUnPress = [this](const std::optional<std::string>& note) {
            log.push_back("release " + note.value_or("<none>"));
        };
    }

    // A point on the part of the key that only that key covers.
    Vec2 on(const std::string& note) {
        const Rect rect = Layout::screenRect(scene.key(note).object());
        const bool black = note.find('#') != std::string::npos;
        // Black keys cover the upper part of the white ones, so a white key is touched at 85 % of
        // its height, below them, and a black key at its middle.
        return {rect.x + rect.width / 2.0f, rect.y + rect.height * (black ? 0.5f : 0.85f)};
    }
    void pointer(int id, PointerPhase phase, Vec2 position) {
        scene.engine().input().queuePointer({id, phase, position});
    }
    void frame() { scene.headless.frames(1); }

    test::KeyboardScene scene{3};
    std::vector<std::string> log;
};

TEST_F(KeyboardPointerTest, APointerDownOnAKeyPressesItsNote) {
    pointer(0, PointerPhase::Down, on("E4"));
    frame();
    pointer(0, PointerPhase::Up, on("E4"));
    frame();
    EXPECT_THAT(log, ElementsAre("press E4", "release E4"));
}

TEST_F(KeyboardPointerTest, TheBlackKeyTakesThePointerWhereItCoversTheWhiteKeys) {
    const Rect cSharp = Layout::screenRect(scene.key("C#4").object());
    const Rect c = Layout::screenRect(scene.key("C4").object());
    const Vec2 overlap{cSharp.x + 2.0f, cSharp.y + cSharp.height / 2.0f};
    ASSERT_TRUE(c.contains(overlap));
    pointer(0, PointerPhase::Down, overlap);
    // Down and up arrive in the same frame; both must still be reported, in that order.
    pointer(0, PointerPhase::Up, overlap);
    frame();
    EXPECT_THAT(log, ElementsAre("press C#4", "release C#4"));
}

TEST_F(KeyboardPointerTest, TwoPointersHoldTwoKeysAtOnce) {
    pointer(0, PointerPhase::Down, on("C4"));
    pointer(1, PointerPhase::Down, on("G#4"));
    frame();
    pointer(0, PointerPhase::Up, on("C4"));
    frame();
    pointer(1, PointerPhase::Up, on("G#4"));
    frame();
    EXPECT_THAT(log, ElementsAre("press C4", "press G#4", "release C4", "release G#4"));
}

TEST_F(KeyboardPointerTest, SlidingOffAKeyReleasesTheKeyItWentDownOn) {
    pointer(2, PointerPhase::Down, on("D4"));
    frame();
    // The slide crosses E4 and ends on A5, yet neither may be pressed: a pointer stays bound to
    // the key it went down on.
    pointer(2, PointerPhase::Move, on("E4"));
    pointer(2, PointerPhase::Move, on("A5"));
    frame();
    pointer(2, PointerPhase::Up, on("A5"));
    frame();
    EXPECT_THAT(log, ElementsAre("press D4", "release D4"));
}

TEST_F(KeyboardPointerTest, KeysPastTheLastNotePressWithoutAName) {
    // From octave 5 just the first twelve keys have notes, C6 to B6; the two octaves after them
    // lie past the table, so their callbacks carry an empty optional.
    scene.piano->setFirstOctaveNum(5);
    // Looked up by its object name, as a key without a note cannot be found by note name.
    const Rect lastOctaveC = Layout::screenRect(scene.keyObject("24"));
    const Vec2 point{lastOctaveC.x + lastOctaveC.width / 2.0f,
                     lastOctaveC.y + lastOctaveC.height * 0.85f};
    pointer(0, PointerPhase::Down, point);
    pointer(0, PointerPhase::Up, point);
    frame();
    EXPECT_THAT(log, ElementsAre("press <none>", "release <none>"));
}

TEST_F(KeyboardPointerTest, AHiddenKeyboardTakesNoPressButEndsAHeldOne) {
    pointer(0, PointerPhase::Down, on("F4"));
    frame();
    // Hidden while F4 is still held: its release must come through, or the note would hang, while
    // the new pointer on G4 finds no key.
    scene.piano->object().setActive(false);
    pointer(0, PointerPhase::Up, on("F4"));
    pointer(1, PointerPhase::Down, on("G4"));
    pointer(1, PointerPhase::Up, on("G4"));
    frame();
    EXPECT_THAT(log, ElementsAre("press F4", "release F4"));
}

} // namespace
} // namespace ks

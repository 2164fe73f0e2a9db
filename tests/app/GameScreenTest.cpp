/*
 * Runs the lesson screen without a window and checks it through its pixels and its game objects.
 * The fixture prepares the engine, hands over a three-note piece and loads the screen; the tests
 * then advance time, send pointer events and look at the result. Times are counted from the
 * loading of the screen, so each runFor adds to the ones before it.
 */
#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/ThreeNotePiece.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "sound/Piano.h"
#include "support/ColorMatch.h"
#include "support/HeadlessEngine.h"
#include "widgets/UIHand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ks {
namespace {

// The lesson screen as the app builds it, drawn by the software renderer.
class GameScreenTest : public ::testing::Test {
protected:
    // The body runs once all members exist, so it can use context although that is declared last.
    // Audio, events, screens and the piece are set up before the Game screen is loaded, which
    // relies on them.
    GameScreenTest() : headless(1.0 / 60.0) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        EventSystem::install(engine);
        AppScreens::registerAll(engine, context);

        test::handOverThreeNotePiece(headless.dataDirectory(), "Test  Three notes");
        engine.loadScreen("Game");
    }

    // Draws a new frame at each call, then reads one pixel at a fraction of the object's
    // rectangle. With x 100 and width 40, a fraction of 0.5 reads column 120. Fractions should
    // stay below 1, which would already be past the edge.
    Color pixelAt(const Object& object, Vec2 fraction) {
        canvas.render(headless.engine().makeDrawList());
        const Rect rect = Layout::screenRect(object);
        return canvas.pixel(static_cast<int>(rect.x + fraction.x * rect.width),
                            static_cast<int>(rect.y + fraction.y * rect.height));
    }

    // Saves what the canvas drew last and draws nothing itself, so pixelAt has to come first. The
    // size check also fails if no file was written, because file_size then throws.
    void keepScreenshot(const std::string& name) {
        canvas.savePng(headless.dataDirectory() + "/" + name);
        EXPECT_TRUE(std::filesystem::file_size(headless.dataDirectory() + "/" + name) > 0);
        if (const char* folder = std::getenv("KS_SCREENSHOT_DIR")) {
            canvas.savePng(std::string(folder) + "/" + name);
        }
    }

    // A pointer on the object's middle, through the screen's hit test.
    void pointer(const Object& object, PointerPhase phase) {
        PointerEvent event;
        event.phase = phase;
        event.position = Layout::screenRect(object).centre();
        headless.engine().input().queuePointer(event);
        headless.frames(1);
    }

    test::HeadlessEngine headless;
    SoftwareCanvas canvas{headless.engine(), 1280, 800, AppPaths::assetsDirectory()};
    ScreenContext context;
};

TEST_F(GameScreenTest, DrawsTheDemonstrationAndThenTheLearnersTurn) {
    // Loaded five frames in; the first note sounds a second later.
    headless.runFor(1.2);
    // Five frames of 1/60 s and one second make about 1.08 s, so at 1.2 s the first note is
    // sounding and its key is green.
    GameManager& manager = *headless.engine().root().getComponentInChildren<GameManager>();
    ASSERT_TRUE(manager.learningManager);
    const Object& c4 = manager.uiPiano->keys.at("C4")->object();
    const Color orange{0.949f, 0.549f, 0.157f, 1.0f};
    EXPECT_TRUE(test::sameColor(pixelAt(c4, {0.5f, 0.9f}), {0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(test::sameColor(pixelAt(manager.showPlaying->object(), {0.5f, 0.1f}), orange));
    keepScreenshot("lesson-demonstration.png");

    // After the last note the learner's turn begins: the key is back to its
    // colour and the hand shows finger 1 on its orange marker.
    headless.runFor(1.5);
    ASSERT_FALSE(manager.isPlayingLesson);
    EXPECT_TRUE(
        test::sameColor(pixelAt(c4, {0.5f, 0.9f}), manager.uiPiano->keys.at("C4")->defaultColor));
    // Element 0 is finger 1, and element 1 must be hidden as only one finger shows at a time.
    EXPECT_TRUE(test::sameColor(pixelAt(*manager.uiHand->fingers[0], {0.5f, 0.12f}), orange));
    EXPECT_FALSE(manager.uiHand->fingers[1]->activeSelf());
    keepScreenshot("lesson-turn.png");
}

TEST_F(GameScreenTest, KeysStillSoundWhileTheDoneCardShows) {
    headless.runFor(3.0);
    GameManager& manager = *headless.engine().root().getComponentInChildren<GameManager>();
    ASSERT_FALSE(manager.isPlayingLesson);
    // The return type is spelled out because a plain lambda would return the Object by value.
    const auto key = [&](const char* note) -> const Object& {
        return manager.uiPiano->keys.at(note)->object();
    };
    // Playing the piece's three notes in order completes the learner's turn, which brings up the
    // card.
    for (const char* note : {"C4", "E4", "G4"}) {
        pointer(key(note), PointerPhase::Down);
        pointer(key(note), PointerPhase::Up);
    }
    ASSERT_TRUE(manager.doneDialog->activeSelf());

    // The state is read between Down and Up, since the release clears it. The card must still be
    // there afterwards: a key press does not close it.
    pointer(key("E4"), PointerPhase::Down);
    EXPECT_TRUE(manager.piano->isPressed("E4"));
    pointer(key("E4"), PointerPhase::Up);
    EXPECT_FALSE(manager.piano->isPressed("E4"));
    EXPECT_TRUE(manager.doneDialog->activeSelf());
}

} // namespace
} // namespace ks

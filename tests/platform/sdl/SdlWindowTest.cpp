/*
 * Feeds hand-made SDL events through SDL's queue into a window and checks what comes out at the
 * engine, the window's state and its drawing surface. Pointer events end in a recording user
 * interface that turns each into a line of text, while keys and dropped files are read back from
 * the engine's input. A test therefore pushes first, pumps next and asks last, with a frame
 * stepped in between where the engine's input is asked. Rendering is checked by comparing the raw
 * bytes of the window surface.
 */
#include "platform/sdl/SdlWindow.h"

#include "platform/UserInterface.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenUi.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

namespace ks {
namespace {

using ::testing::ElementsAre;

// The screen's UI layer, writing down the pointer events it gets.
class RecordingUi final : public UserInterface {
public:
    // The list stays with the fixture and is only borrowed here, so a test can read it although
    // the engine holds this object.
    RecordingUi(Engine& engine, std::vector<std::string>& pointers)
        : screen_(engine), pointers_(pointers) {}
    void handlePointer(const PointerEvent& event) override {
        // A line reads "id phase x,y", and a wheel event adds its delta at the end, as in "0 wheel
        // 100,50 -1".
        std::ostringstream line;
        line << event.id << " " << phaseName(event.phase) << " " << event.position.x << ","
             << event.position.y;
        if (event.phase == PointerPhase::Wheel) {
            line << " " << event.wheelDelta;
        }
        pointers_.push_back(line.str());
    }
    // Passed on to a real ScreenUi, so recording pointers does not stop the rendering test from
    // drawing its tree.
    const DrawList& makeDrawList() override { return screen_.makeDrawList(); }

private:
    static const char* phaseName(PointerPhase phase) {
        switch (phase) {
        case PointerPhase::Down:
            return "down";
        case PointerPhase::Move:
            return "move";
        case PointerPhase::Up:
            return "up";
        case PointerPhase::Wheel:
            return "wheel";
        }
        // Reached only by a value that is none of the four enumerators.
        return "?";
    }

    ScreenUi screen_;
    std::vector<std::string>& pointers_;
};

// Runs on SDL's dummy video driver: a real window without a display.
class SdlWindowTest : public ::testing::Test {
protected:
    // The body runs once all members exist, so the list can be handed over although it is declared
    // last.
    SdlWindowTest() {
        headless.engine().setUserInterface(
            std::make_unique<RecordingUi>(headless.engine(), pointers));
    }
    // SDL copies the event into its queue, so the parameter may go out of scope. A failed ASSERT
    // leaves this helper only, not the test that called it.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        // The state field stays 0 for presses too, so only the type tells a press from a release.
        event.button = {type, 0, 0, which, SDL_BUTTON_LEFT, 0, 1, 0, x, y};
        return event;
    }
    // SDL gives finger positions as fractions of the window: 0.5, 0.25 in a window of 640 by 400
    // is the pixel 320,100.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.tfinger.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event event{};
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        return event;
    }
    // Pumping comes first so that the frame stepped after it already sees the pushed events.
    void pumpAndStep() {
        window.pumpEvents();
        headless.frames(1);
    }

    // Declared before the window, which is built on its engine and so must be destroyed before it.
    test::HeadlessEngine headless;
    SdlWindow window{headless.engine(), {"test", 640, 400, KS_SOURCE_DIR "/assets"}};
    std::vector<std::string> pointers;
};

TEST_F(SdlWindowTest, TheScreenMetricsArePixelsWithAFallbackDpi) {
    EXPECT_EQ(headless.engine().screen().widthPixels, 640);
    EXPECT_EQ(headless.engine().screen().heightPixels, 400);
    EXPECT_EQ(headless.engine().screen().dpi, ScreenMetrics::kFallbackDpi)
        << "the dummy driver reports no DPI";
}

// The mouse is pointer 0 and fingers take the lowest free number from 1, whatever SDL calls them:
// 9001 becomes 1 and 42 becomes 2. When 9001 lifts, finger 7 gets the 1 again.
TEST_F(SdlWindowTest, MouseAndFingersBecomePointersAndTouchMiceAreIgnored) {
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    SDL_Event motion{};
    motion.motion = {SDL_MOUSEMOTION, 0, 0, 0, SDL_BUTTON_LMASK, 15, 25, 5, 5};
    push(motion);
    push(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
    push(finger(SDL_FINGERDOWN, 42, 0.25f, 0.5f));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 100, SDL_TOUCH_MOUSEID)); // made up from a touch
    push(finger(SDL_FINGERMOTION, 9001, 0.5f, 0.5f));
    push(finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
    push(finger(SDL_FINGERDOWN, 7, 1.0f, 1.0f)); // takes the freed id
    push(mouseButton(SDL_MOUSEBUTTONUP, 30, 40));
    SDL_Event wheel{};
    wheel.wheel = {SDL_MOUSEWHEEL, 0, 0, 0, 0, -1, SDL_MOUSEWHEEL_NORMAL, 0.0f, -1.0f, 100, 50};
    push(wheel);
    pumpAndStep();
    // Nine lines for ten events, in the order they were pushed; the press marked SDL_TOUCH_MOUSEID
    // left none. Finger 42 at 0.25, 0.5 shows as 160,200.
    EXPECT_THAT(pointers, ElementsAre("0 down 10,20", "0 move 15,25", "1 down 320,100",
                                      "2 down 160,200", "1 move 320,200", "1 up 320,200",
                                      "1 down 640,400", "0 up 30,40", "0 wheel 100,50 -1"));
}

TEST_F(SdlWindowTest, KeysAreNamedInLowerCaseWithCtrlChords) {
    push(key(SDL_KEYDOWN, SDLK_z));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_SPACE));
    // One press with Ctrl held gives two names, the bare "c" and the chord "ctrl+c".
    push(key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL));
    pumpAndStep();
    const Input& input = headless.engine().input();
    for (const char* name : {"z", "escape", "space", "c", "ctrl+c"}) {
        EXPECT_TRUE(input.keyDown(name)) << name;
    }
    // The z was pressed without Ctrl, and the modifier of the later c must not rub off on it,
    // though both came in one pump.
    EXPECT_FALSE(input.keyDown("ctrl+z"));
    push(key(SDL_KEYUP, SDLK_z));
    pumpAndStep();
    EXPECT_TRUE(input.keyUp("z"));
    EXPECT_FALSE(input.keyDown("z"));
}

// The window's own keys are not the app's: F11 toggles full screen, Ctrl+Q quits.
TEST_F(SdlWindowTest, F11AndCtrlQAreTheWindowsOwnKeys) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(1); // the only window SDL has made
    ASSERT_NE(sdlWindow, nullptr);
    push(key(SDL_KEYDOWN, SDLK_F11));
    pumpAndStep();
    // The mask holds more than one bit, including plain full screen, so the comparison with 0
    // further down asks for all of them to be clear.
    EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_FALSE(headless.engine().input().keyDown("f11"));
    // Release and second press go through a single pump, and full screen must be off again
    // afterwards.
    push(key(SDL_KEYUP, SDLK_F11));
    push(key(SDL_KEYDOWN, SDLK_F11));
    pumpAndStep();
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_FALSE(window.quitRequested());
    push(key(SDL_KEYDOWN, SDLK_q));
    pumpAndStep();
    EXPECT_TRUE(headless.engine().input().keyDown("q")) << "a plain q plays";
    EXPECT_FALSE(window.quitRequested());
    push(key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL));
    pumpAndStep();
    EXPECT_TRUE(window.quitRequested());
    EXPECT_FALSE(headless.engine().input().keyDown("ctrl+q"));
}

TEST_F(SdlWindowTest, AGivenDpiReplacesTheDisplays) {
    // Takes effect at once, without a pump or a frame.
    window.setDpi(240.0f);
    EXPECT_EQ(headless.engine().screen().dpi, 240.0f);
}

// SDL hands over the path in memory of its own, which the window frees.
TEST_F(SdlWindowTest, DroppedFilesAreTheFramesInTheOrderTheyCame) {
    for (const char* path : {"/home/ann/tune.mid", "/tmp/second file.mid"}) {
        SDL_Event event{};
        event.drop.type = SDL_DROPFILE;
        // SDL_strdup takes the copy from SDL's allocator, the one SDL_free gives back to.
        event.drop.file = SDL_strdup(path);
        push(event);
    }
    pumpAndStep();
    EXPECT_THAT(headless.engine().input().droppedFiles(),
                ElementsAre("/home/ann/tune.mid", "/tmp/second file.mid"));
    // A frame without drops has an empty list, so a file is not reported twice.
    pumpAndStep();
    EXPECT_TRUE(headless.engine().input().droppedFiles().empty());
}

TEST_F(SdlWindowTest, AResizeUpdatesTheMetricsAndCallsBack) {
    std::vector<std::pair<int, int>> sizes;
    window.setResizeCallback([&](int width, int height) { sizes.emplace_back(width, height); });
    SDL_Window* sdlWindow = SDL_GetWindowFromID(1); // the only window SDL has made
    ASSERT_NE(sdlWindow, nullptr);
    SDL_SetWindowSize(sdlWindow, 900, 500);
    // No frame is stepped: the pump alone updates the metrics and runs the callback.
    window.pumpEvents();
    ASSERT_FALSE(sizes.empty());
    // Only the last size counts, since one resize may call back more than once.
    EXPECT_EQ(sizes.back(), (std::pair{900, 500}));
    EXPECT_EQ(headless.engine().screen().widthPixels, 900);
    EXPECT_EQ(headless.engine().screen().heightPixels, 500);
    // Smaller than the window allows, so the metrics stop at the minimum in both directions.
    SDL_SetWindowSize(sdlWindow, 120, 90);
    window.pumpEvents();
    EXPECT_EQ(headless.engine().screen().widthPixels, SdlWindow::kMinimumWidth) << "at least";
    EXPECT_EQ(headless.engine().screen().heightPixels, SdlWindow::kMinimumHeight);
}

TEST_F(SdlWindowTest, QuitIsRequestedByTheWindowClosing) {
    EXPECT_FALSE(window.quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window.pumpEvents();
    EXPECT_TRUE(window.quitRequested());
}

TEST_F(SdlWindowTest, TheClipboardHoldsCopiedText) {
    window.clipboard().setText("{\"notes\": []}");
    EXPECT_EQ(window.clipboard().text(), "{\"notes\": []}");
}

// Draws the tree, changes one colour and draws again, then compares that picture byte for byte
// with the full redraw an expose event asks for.
TEST_F(SdlWindowTest, AChangedFrameShowsWhatAWholeRedrawShowsAndAnExposeRedrawsAll) {
    Image* key = nullptr;
    headless.build([&key](Object& root) {
        root.createChild("paper").addComponent<Image>().color = {0.9f, 0.9f, 0.8f, 1.0f};
        Object& keyObject = root.createChild("key");
        keyObject.rect = RectTransform::at({0.5f, 1.0f}, {60.0f, 200.0f}, {0.0f, -100.0f});
        key = &keyObject.addComponent<Image>();
        key->cornerRadius = 6.0f;
        Object& cover = keyObject.createChild("cover");
        // The cover is 90 wide on a key of 60, so it sticks out past the key. Being half
        // transparent, it would come out darker if a partial redraw blended it twice over the same
        // pixels.
        cover.rect = RectTransform::at({0.0f, 0.0f}, {90.0f, 40.0f});
        cover.addComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.5f};
        Text& label = cover.addComponent<Text>();
        label.text = "C4";
    });
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // Copies the whole surface, pitch times height, so a later render cannot alter what was kept.
    auto pixels = [surface] {
        const auto* first = static_cast<const std::uint8_t*>(surface->pixels);
        return std::vector<std::uint8_t>(first, first + surface->pitch * surface->h);
    };
    auto exposeAndRender = [this] {
        SDL_Event expose{};
        expose.window = {SDL_WINDOWEVENT, 0, 1, SDL_WINDOWEVENT_EXPOSED, 0, 0, 0, 0, 0};
        push(expose);
        // The expose has to be pumped before rendering, or the window would not know of it yet.
        window.pumpEvents();
        window.render(headless.engine().makeDrawList());
    };
    Engine& engine = headless.engine();
    window.render(engine.makeDrawList());
    key->color = {0.0f, 1.0f, 0.0f, 1.0f};
    window.render(engine.makeDrawList());
    const std::vector<std::uint8_t> changed = pixels();

    exposeAndRender();
    EXPECT_TRUE(pixels() == changed) << "the changed frame differs from a whole one";
    // Spoils the surface behind the window's back. The draw list has not changed, so a render that
    // looked only for differences would leave the 0x55 bytes standing.
    std::fill_n(static_cast<std::uint8_t*>(surface->pixels), surface->pitch * surface->h, 0x55);
    exposeAndRender();
    EXPECT_TRUE(pixels() == changed) << "the exposed window was not drawn whole";
}

} // namespace
} // namespace ks

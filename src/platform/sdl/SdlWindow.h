#pragma once

#include "platform/FrameRenderer.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlRenderer.h"

#include <functional>
#include <memory>
#include <string>

namespace ks {

class Engine;

// The desktop window: a resizable, high-DPI aware window with a vsync
// renderer on a GPU, else SDL's software renderer, which draws and shows
// only what changed from one frame to the next. It feeds SDL's
// events into the engine's input and keeps the engine's screen metrics in
// pixels. Mouse button = pointer 0; touch fingers = pointers 1, 2, ... (the
// mouse events SDL makes up from touches are ignored); the wheel; keys by
// their lower-case names ("z", "escape", "space"), with "ctrl+<key>" as well
// while Ctrl (or Cmd) is held. F11 toggles full screen and Ctrl+Q quits. It
// opens on a real display only: SDL's offscreen and dummy drivers are used
// only when SDL_VIDEODRIVER asks for them.
class SdlWindow final : public FrameRenderer {
public:
    struct Options {
        std::string title = "keysprout";
        int width = 1280;
        int height = 800;
        // Where the fonts and pictures are.
        std::string assetsDirectory;
    };

    // The smallest window, in points: the smallest screen the layout is
    // checked at (narrower landscape windows push the lesson's buttons out).
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 360;

    // Throws std::runtime_error when SDL cannot open the window.
    SdlWindow(Engine& engine, Options options);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Takes the events that arrived since the last call (call once a frame,
    // before the engine's step).
    void pumpEvents();
    // Sleeps until an event comes (and takes it) or the time is over.
    void waitForEvent(double seconds);
    // Ends a waitForEvent at once; any thread.
    static void wakeUp();
    // Draws the list and presents it; with vsync this paces the frames.
    void render(const DrawList& list) override;

    void setFullscreen(bool fullscreen);
    // The window's icon, from a PNG file.
    void setIcon(const std::string& path);
    // Lays out for this density in place of the display's.
    void setDpi(float dpi);

    // The user asked to close the window.
    bool quitRequested() const;
    // Called with the new size in pixels whenever the window's size changed.
    void setResizeCallback(std::function<void(int widthPixels, int heightPixels)> callback);

    SdlRenderer& renderer();
    Clipboard& clipboard();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ks

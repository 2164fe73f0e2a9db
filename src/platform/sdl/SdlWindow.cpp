#include "platform/sdl/SdlWindow.h"

#include "platform/Engine.h"
#include "platform/FrameSignature.h"
#include "platform/Guard.h"
#include "platform/Log.h"
#include "platform/sdl/X11Density.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>

namespace ks {

namespace {

// GL_RENDERER names of the rasterisers that run on the CPU (Mesa's, Apple's, Windows').
constexpr const char* kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "Software Rasterizer",
                                                "GDI Generic"};

// Where neither SDL nor the X server reports a density, the desktop's own
// scale factor, when it sets one, scales the fallback density.
float desktopScale() {
    for (const char* variable : {"GDK_SCALE", "QT_SCALE_FACTOR"}) {
        const char* value = std::getenv(variable);
        const float scale = value ? std::strtof(value, nullptr) : 0.0f;
        if (std::isfinite(scale) && scale >= 0.5f && scale <= 8.0f) {
            return scale;
        }
    }
    return 1.0f;
}

std::string keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool isModifier(SDL_Keycode key) {
    switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
        return true;
    default:
        return false;
    }
}

// The name of the GL implementation behind a GL renderer; empty for other renderers.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).substr(0, 6) != "opengl") {
        return {};
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    // The renderer's context is current once it has been created.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Without a GPU, the accelerated renderer may be a GL rasteriser on the CPU:
// emulating a GPU costs several times what the software renderer needs to
// draw the same frame straight into the window's pixels.
bool rasterisesOnCpu(const std::string& glRenderer) {
    return std::any_of(
        std::begin(kSoftwareRasterisers), std::end(kSoftwareRasterisers),
        [&glRenderer](const char* known) { return glRenderer.find(known) != std::string::npos; });
}

// Why GL can only be a rasteriser on the CPU here, found without building a
// renderer (which loads the whole GL stack, and a CPU rasteriser's threads,
// only to be thrown away); empty when a GPU may be there. On Linux a GPU
// driver needs a device node: DRM's, or NVIDIA's own, and Mesa can be told
// to rasterise on the CPU.
std::string cpuOnlyGlReason() {
#ifdef __linux__
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::string_view(forced) != "0" &&
        std::string_view(forced) != "false") {
        return "LIBGL_ALWAYS_SOFTWARE is set";
    }
    std::error_code error;
    const bool drm = std::filesystem::directory_iterator("/dev/dri", error) !=
                     std::filesystem::directory_iterator();
    if (!drm && !std::filesystem::exists("/dev/nvidiactl", error)) {
        return "no GPU device";
    }
#endif
    return {};
}

SDL_Renderer* openRenderer(SDL_Window* window) {
    // X11 shows a window surface from shared memory; SDL would otherwise hand
    // it to an accelerated renderer each frame (the emulated one, here).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (const std::string reason = cpuOnlyGlReason(); !reason.empty()) {
        Log::info("the window is drawn by the software renderer (", reason, ")");
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    // A device is there, but its GL may still be a CPU rasteriser (an
    // unsupported GPU, a remote display): only the renderer can tell.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    const std::string glRenderer = renderer ? glRendererName(renderer) : "";
    if (rasterisesOnCpu(glRenderer)) {
        Log::info("the window is drawn by the software renderer (GL renderer: '", glRenderer, "')");
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace

struct SdlWindow::State {
    Engine& engine;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    SdlClipboard clipboard;
    std::function<void(int, int)> onResize;
    std::uint64_t lastSignature = 0;
    bool needsRedraw = true;
    // The software renderer draws into the window's own surface, which keeps
    // its pixels: a frame draws and shows only what changed. (Accelerated
    // renderers leave the back buffer undefined after a present.)
    bool intoWindowSurface = false;
    // Touch fingers by SDL's id, with the pointer id each was given.
    std::map<SDL_FingerID, int> fingers;
    bool mouseDown = false;
    bool quit = false;
    float dpiOverride = 0.0f;

    State(Engine& owner, const Options& options) : engine(owner) {
        // The window class that the desktop entry's StartupWMClass names.
        ::setenv("SDL_VIDEO_X11_WMCLASS", "keysprout", 0);
        ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "keysprout", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
        }
        requireDisplay();
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        sdlRenderer = window ? openRenderer(window) : nullptr;
        if (!sdlRenderer) {
            const std::string reason = SDL_GetError();
            close();
            throw std::runtime_error("cannot open the window: " + reason);
        }
        SDL_RendererInfo info{};
        intoWindowSurface = SDL_GetRendererInfo(sdlRenderer, &info) == 0 &&
                            (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        renderer = std::make_unique<SdlRenderer>(sdlRenderer, options.assetsDirectory);
        SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
        updateMetrics();
    }

    // A window that nobody can see would run for ever: with no display SDL
    // falls back to its offscreen driver.
    void requireDisplay() {
        const std::string_view driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("no display to open the window on (DISPLAY and "
                                     "WAYLAND_DISPLAY name none that answers); run with "
                                     "--headless --script FILE to run without one");
        }
    }

    void setIcon(const std::string& path) {
        SDL_Surface* icon = IMG_Load(path.c_str());
        if (!icon) {
            Log::error("cannot read the window icon ", path, ": ", IMG_GetError());
            return;
        }
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    void setFullscreen(bool full) {
        if (SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::error("cannot change full screen: ", SDL_GetError());
        }
    }

    // The window's own keys; true when the key was one of them.
    bool windowKey(const SDL_KeyboardEvent& event) {
        if (event.type != SDL_KEYDOWN) {
            return false;
        }
        if (event.keysym.sym == SDLK_F11) {
            setFullscreen((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
            return true;
        }
        if (event.keysym.sym == SDLK_q && (event.keysym.mod & (KMOD_CTRL | KMOD_GUI))) {
            quit = true;
            return true;
        }
        return false;
    }

    ~State() { close(); }

    void presentChanges(const DrawList& list) {
        const std::vector<SDL_Rect>& changed = renderer->renderChanges(list);
        if (changed.empty()) {
            return;
        }
        // The software renderer's present would show the whole surface.
        SDL_RenderFlush(sdlRenderer);
        if (SDL_UpdateWindowSurfaceRects(window, changed.data(),
                                         static_cast<int>(changed.size())) != 0) {
            Log::error("cannot show the window's pixels: ", SDL_GetError());
        }
    }

    void close() {
        renderer.reset();
        if (sdlRenderer) {
            SDL_DestroyRenderer(sdlRenderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void updateMetrics() {
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(sdlRenderer, &width, &height);
        float dpi = dpiOverride;
        if (dpi <= 0.0f &&
            SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dpi, nullptr, nullptr) != 0) {
            dpi = X11Density::of(window);
        }
        if (dpi <= 0.0f) {
            dpi = ScreenMetrics::kFallbackDpi * desktopScale();
        }
        engine.screen() = {width, height, ScreenMetrics::dpiOrFallback(dpi)};
    }

    // Mouse positions come in window points; the engine works in pixels.
    Vec2 pixels(float x, float y) const {
        int pointsWide = 0;
        int pointsHigh = 0;
        SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
        const ScreenMetrics& screen = engine.screen();
        return {x * screen.widthPixels / std::max(1, pointsWide),
                y * screen.heightPixels / std::max(1, pointsHigh)};
    }

    void pointer(int id, PointerPhase phase, Vec2 position, float wheel = 0.0f) {
        engine.input().queuePointer({id, phase, position, wheel});
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            windowEvent(event.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouseButton(event.button);
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
                pointer(
                    0, PointerPhase::Move,
                    pixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_MOUSEWHEEL:
            mouseWheel(event.wheel);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            finger(event.tfinger);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(event.key);
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                engine.input().queueDroppedFile(event.drop.file);
                SDL_free(event.drop.file);
            }
            break;
        default:
            break;
        }
    }

    void windowEvent(const SDL_WindowEvent& event) {
        // Whatever the window system did to the window's pixels, draw afresh.
        needsRedraw = true;
        engine.markChanged();
        if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            updateMetrics();
            if (onResize) {
                const ScreenMetrics& screen = engine.screen();
                guarded([&] { onResize(screen.widthPixels, screen.heightPixels); });
            }
        }
    }

    void mouseButton(const SDL_MouseButtonEvent& event) {
        if (event.which == SDL_TOUCH_MOUSEID || event.button != SDL_BUTTON_LEFT) {
            return;
        }
        mouseDown = event.type == SDL_MOUSEBUTTONDOWN;
        pointer(0, mouseDown ? PointerPhase::Down : PointerPhase::Up,
                pixels(static_cast<float>(event.x), static_cast<float>(event.y)));
    }

    void mouseWheel(const SDL_MouseWheelEvent& event) {
        if (event.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        const float flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        pointer(0, PointerPhase::Wheel,
                pixels(static_cast<float>(event.mouseX), static_cast<float>(event.mouseY)),
                event.preciseY * flip);
    }

    void finger(const SDL_TouchFingerEvent& event) {
        // A touchpad moves the mouse pointer already.
        if (SDL_GetTouchDeviceType(event.touchId) == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
            return;
        }
        const Vec2 position{event.x * engine.screen().widthPixels,
                            event.y * engine.screen().heightPixels};
        if (event.type == SDL_FINGERDOWN) {
            pointer(fingerDown(event.fingerId), PointerPhase::Down, position);
            return;
        }
        const auto known = fingers.find(event.fingerId);
        if (known == fingers.end()) {
            return;
        }
        if (event.type == SDL_FINGERMOTION) {
            pointer(known->second, PointerPhase::Move, position);
        } else {
            pointer(known->second, PointerPhase::Up, position);
            fingers.erase(known);
        }
    }

    // The smallest pointer id from 1 up that no finger holds.
    int fingerDown(SDL_FingerID finger) {
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(),
                           [id](const auto& held) { return held.second == id; })) {
            ++id;
        }
        fingers[finger] = id;
        return id;
    }

    void key(const SDL_KeyboardEvent& event) {
        if (event.repeat || windowKey(event)) {
            return;
        }
        const std::string name = keyName(event.keysym.sym);
        if (name.empty()) {
            return;
        }
        const bool down = event.type == SDL_KEYDOWN;
        engine.input().queueKey(name, down);
        if ((event.keysym.mod & (KMOD_CTRL | KMOD_GUI)) && !isModifier(event.keysym.sym)) {
            engine.input().queueKey("ctrl+" + name, down);
        }
    }
};

SdlWindow::SdlWindow(Engine& engine, Options options)
    : state_(std::make_unique<State>(engine, options)) {}

SdlWindow::~SdlWindow() = default;

void SdlWindow::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        state_->handle(event);
    }
}

void SdlWindow::waitForEvent(double seconds) {
    // Rounded up: a routine's wait must be over when the frame runs.
    const int milliseconds = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000.0));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) {
        state_->handle(event);
    }
}

void SdlWindow::wakeUp() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void SdlWindow::render(const DrawList& list) {
    // An unchanged frame is not drawn again: a lesson waiting for the learner
    // then costs next to nothing.
    const std::uint64_t signature = FrameSignature::of(list);
    if (!state_->needsRedraw && signature == state_->lastSignature) {
        return;
    }
    if (state_->needsRedraw) {
        state_->renderer->invalidate();
    }
    if (state_->intoWindowSurface) {
        state_->presentChanges(list);
    } else {
        state_->renderer->render(list);
        SDL_RenderPresent(state_->sdlRenderer);
    }
    state_->lastSignature = signature;
    state_->needsRedraw = false;
}

void SdlWindow::setFullscreen(bool fullscreen) {
    state_->setFullscreen(fullscreen);
}

void SdlWindow::setIcon(const std::string& path) {
    state_->setIcon(path);
}

void SdlWindow::setDpi(float dpi) {
    state_->dpiOverride = dpi;
    state_->updateMetrics();
}

bool SdlWindow::quitRequested() const {
    return state_->quit;
}

void SdlWindow::setResizeCallback(std::function<void(int, int)> callback) {
    state_->onResize = std::move(callback);
}

SdlRenderer& SdlWindow::renderer() {
    return *state_->renderer;
}

Clipboard& SdlWindow::clipboard() {
    return state_->clipboard;
}

} // namespace ks

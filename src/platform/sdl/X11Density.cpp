/*
 * Derives the dots per inch from the width in pixels and in millimetres that the X server reports
 * for its default screen.
 */
#include "platform/sdl/X11Density.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace ks {

float X11Density::of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks the version the caller filled in, so it is set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0.0f;
    }
    Display* display = info.info.x11.display;
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayWidthMM(display, screen);
    // 1920 pixels over 508 mm give 96; a width of 0 mm gives 0 instead of a division by zero.
    return millimetres > 0 ? DisplayWidth(display, screen) * 25.4f / millimetres : 0.0f;
}

} // namespace ks

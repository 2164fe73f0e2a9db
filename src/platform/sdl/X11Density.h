#pragma once

typedef struct SDL_Window SDL_Window;

namespace ks {

// The density an X server gives its screen (Xvfb's -dpi, a remote session's
// setting), for where SDL finds none: SDL asks the monitor's RandR output for
// its size in millimetres, which a virtual or remote screen does not have.
class X11Density {
public:
    // Dots per inch of the window's X screen; 0 when the window is not on X.
    static float of(SDL_Window* window);
};

} // namespace ks

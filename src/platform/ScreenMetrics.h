#pragma once

namespace ks {

// What the app knows of its screen (a window on the desktop).
struct ScreenMetrics {
    int widthPixels = 1280;
    int heightPixels = 800;
    // Dots per inch; back ends put a fallback here when the platform cannot tell.
    float dpi = 96.0f;
};

// Which platform the app runs on.
struct PlatformInfo {
    bool isIOS = false;
    // The desktop window counts as the development preview: it can be resized.
    bool isDevelopmentPreview = false;
};

} // namespace ks

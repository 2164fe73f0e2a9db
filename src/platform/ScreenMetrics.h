#pragma once

#include <cmath>

namespace ks {

// What the app knows of its screen (a window on the desktop).
struct ScreenMetrics {
    // What a screen is taken to have when the platform cannot tell (under
    // Xvfb and without a display, SDL reports no DPI): the density at which
    // one density-independent unit is one pixel, so every run without a
    // report sizes and fits alike.
    static constexpr float kFallbackDpi = 160.0f;

    // The reported DPI, or the fallback for a failed or meaningless report.
    static float dpiOrFallback(float reported) {
        return std::isfinite(reported) && reported > 0.0f ? reported : kFallbackDpi;
    }

    // Density-independent units (1/160 inch each) in pixels of this screen.
    float unitsToPixels(float units) const { return units * dpi / kFallbackDpi; }

    int widthPixels = 1280;
    int heightPixels = 800;
    float dpi = kFallbackDpi;
};

// Which platform the app runs on.
struct PlatformInfo {
    bool isIOS = false;
    // The desktop window counts as the development preview: it can be resized.
    bool isDevelopmentPreview = false;
};

} // namespace ks

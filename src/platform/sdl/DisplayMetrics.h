#pragma once

#include "platform/ScreenMetrics.h"

namespace ks {

// Screen metrics as the back ends fill them in.
class DisplayMetrics {
public:
    // What a desktop screen has when the platform cannot tell (under Xvfb and
    // without a display, SDL reports no DPI).
    static constexpr float kFallbackDpi = 96.0f;

    // The reported DPI, or the fallback for a failed or meaningless report.
    static float dpiOrFallback(float reported);
    // Metrics of a headless run, whose size and DPI come from settings or flags.
    static ScreenMetrics headless(int widthPixels, int heightPixels, float dpi);
};

} // namespace ks

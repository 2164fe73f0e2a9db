/*
 * Builds the metrics of a headless run, replacing a DPI that is NaN, infinite, zero or negative
 * with the fallback.
 */
#include "platform/sdl/DisplayMetrics.h"

#include <cmath>

namespace ks {

float DisplayMetrics::dpiOrFallback(float reported) {
    return std::isfinite(reported) && reported > 0.0f ? reported : kFallbackDpi;
}

ScreenMetrics DisplayMetrics::headless(int widthPixels, int heightPixels, float dpi) {
    return {widthPixels, heightPixels, dpiOrFallback(dpi)};
}

} // namespace ks

#pragma once

#include "platform/Geometry.h"

#include <string_view>

namespace ks {

// How the renderer's fonts measure text, in pixels, so that a layout can size
// a box to what it holds rather than guess from the font size.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;

    // From one line's top to the next one's, at the font size.
    virtual float lineHeight(float fontSize, bool bold) = 0;
    // The text drawn on one line.
    virtual Vec2 lineSize(std::string_view line, float fontSize, bool bold) = 0;
    // The text wrapped in the width as the renderer wraps it (a text that
    // fits on one line stays one line).
    virtual Vec2 wrappedSize(std::string_view text, float fontSize, bool bold, float width) = 0;
};

} // namespace ks

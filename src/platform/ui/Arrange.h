#pragma once

#include "platform/Geometry.h"

#include <vector>

namespace ks {

// Boxes laid out within a box, in whatever unit the box is in, so that a
// layout says what it arranges (a row of buttons, a column of texts, a
// margin) instead of adding offsets up by hand.
class Arrange {
public:
    // The box with the margins taken off its sides.
    static Rect inset(const Rect& box, float margin);
    static Rect inset(const Rect& box, float horizontal, float vertical);
    // How long pieces of the lengths are one after another, gap apart.
    static float span(const std::vector<float>& lengths, float gap);
    // Pieces of the widths side by side, gap apart, as high as the box. The
    // row lies at `align` of the room the box leaves: 0 its start, 0.5 its
    // middle, 1 its end (the room may be negative: the row then overhangs).
    static std::vector<Rect> row(const Rect& box, const std::vector<float>& widths, float gap,
                                 float align = 0.0f);
    // The same from top to bottom, as wide as the box.
    static std::vector<Rect> column(const Rect& box, const std::vector<float>& heights, float gap,
                                    float align = 0.0f);
};

} // namespace ks

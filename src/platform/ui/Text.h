#pragma once

#include "platform/Component.h"
#include "platform/DrawList.h"
#include "platform/Geometry.h"

#include <string>

namespace ks {

// A text label drawn inside its object's rectangle.
class Text : public Component {
public:
    std::string text;
    float fontSize = 24.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;
    bool bold = false;
    // One line only: a text too wide for the rectangle is cut where it fits
    // and ends in "…" (wrap is then ignored).
    bool ellipsis = false;
    // Labels let pointer events through to what lies beneath them.
    bool raycastTarget = false;
    // A box drawn behind the laid-out text; transparent unless something is
    // marked (an input field shows its selection with it).
    Color highlight{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ks

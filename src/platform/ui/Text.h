#pragma once

#include "platform/Component.h"
#include "platform/DrawList.h"
#include "platform/Geometry.h"

#include <string>
#include <utility>

namespace ks {

// A text label drawn inside its object's rectangle.
// The fields may be set directly by the frame's own work; a change of the
// text from outside it (a callback, a test) goes through setText, which
// marks it (see Engine::markChanged).
class Text : public Component {
public:
    void setText(std::string value) {
        text = std::move(value);
        markChanged();
    }

    std::string text;
    float fontSize = 24.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;
    bool bold = false;
    // A text too long for the rectangle is wrapped into as many lines as the
    // rectangle holds, the last one cut where it fits and ending in "…".
    bool ellipsis = false;
    // Labels let pointer events through to what lies beneath them.
    bool raycastTarget = false;
    // A box drawn behind the laid-out text; transparent unless something is
    // marked (an input field shows its selection with it).
    Color highlight{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ks

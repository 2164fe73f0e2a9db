#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

#include <string>

namespace ks {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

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
    // Labels let pointer events through to what lies beneath them.
    bool raycastTarget = false;
};

} // namespace ks

#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ks {

class Object;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// One thing a frame draws, or only a place that takes input. Items come from
// the UI layer and are all a renderer gets: it draws them in list order and
// never looks at the objects they came from.
struct DrawItem {
    enum class Kind {
        HitArea,     // draws nothing; there for hit testing only
        Fill,        // the rectangle in the colour
        RoundedFill, // the same with rounded corners
        Picture,     // a picture stretched over the rectangle, tinted by the colour, maybe rounded
        Text,        // a text laid out in the rectangle, in the colour
    };

    Kind kind = Kind::HitArea;
    // The object the item belongs to, for hit testing.
    Object* source = nullptr;
    // What drew the item (a component): the same id from frame to frame, so
    // renderers keep their caches and tell what changed by it.
    const void* id = nullptr;
    // Where the item lies, and the clip it is cut to (none: the whole screen).
    Rect rect;
    std::optional<Rect> clip;
    // Whether pointer events can hit the source here.
    bool takesInput = false;
    Color color;
    float cornerRadius = 0.0f;
    // The picture's path relative to the assets folder, or the text; they
    // point into the UI's components and hold until the tree next changes.
    std::string_view picture;
    std::string_view text;
    float fontSize = 0.0f;
    bool bold = false;
    bool wrap = false;
    // Wrapped into the lines the rectangle holds, the last cut with a trailing "…".
    bool ellipsis = false;
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    // A box drawn behind the laid-out text; transparent for none.
    Color highlight{0.0f, 0.0f, 0.0f, 0.0f};

    bool draws() const { return kind != Kind::HitArea; }
};

// A frame's items in drawing order: later items lie over earlier ones.
struct DrawList {
    std::vector<DrawItem> items;
};

} // namespace ks

#pragma once

#include "platform/Geometry.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <functional>
#include <string>

namespace ks {

class Button;
class Image;
class Object;

// The look shared by the app's screens: one palette, rounded cards, large
// touch targets and text that reads at arm's length on a tablet. Sizes are
// density-independent units (1/160 inch).
namespace theme {
inline const Color background{0.976f, 0.957f, 0.925f, 1.0f};
inline const Color card{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color ink{0.176f, 0.192f, 0.259f, 1.0f};
inline const Color mutedInk{0.42f, 0.44f, 0.50f, 1.0f};
inline const Color accent{0.949f, 0.549f, 0.157f, 1.0f};
inline const Color accentSoft{0.996f, 0.906f, 0.800f, 1.0f};
inline const Color calm{0.231f, 0.510f, 0.965f, 1.0f};
inline const Color success{0.239f, 0.745f, 0.424f, 1.0f};
inline const Color shade{0.0f, 0.0f, 0.0f, 0.45f};
inline const Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr float cornerRadius = 18.0f;
inline constexpr float buttonHeight = 84.0f;
// 9 mm: a fingertip hits it without touching what lies beside it.
inline constexpr float minTouchHeight = 57.0f;
// About 2.5 mm, the smallest text read without effort.
inline constexpr float minFontSize = 16.0f;

// How much shapes grow with a screen of that many units: up to a tablet's
// size and down on a small one (touch targets and texts stop at their least).
inline float screenScale(float width, float height) {
    return std::clamp(std::min(width / 480.0f, height / 720.0f), 0.8f, 1.5f);
}
// A height or text size that shrinks with the screen, held at its least.
inline float touch(float height) {
    return std::max(minTouchHeight, height);
}
inline float fontOf(float size) {
    return std::max(minFontSize, size);
}
// The scale k for a text designed at designFont, no smaller than keeps it readable.
inline float textScale(float k, float designFont) {
    return std::max(k, minFontSize / designFont);
}
} // namespace theme

// The screens' objects; where they lie and how large their text is, the
// screens' arrangements decide (see UnitLayout).
class DesignKit {
public:
    // A plain coloured rectangle, optionally rounded.
    static Image& panel(Object& object, const Color& color, float cornerRadius = 0.0f);
    static Text& label(Object& parent, const std::string& name, const std::string& text,
                       const Color& color, HorizontalAlign align = HorizontalAlign::Center,
                       bool bold = false);
    // A rounded button with a centred caption; the action is design data (none
    // for a button whose actions code binds).
    static Button& button(Object& parent, const std::string& name, const std::string& caption,
                          const Color& fill, const Color& ink, std::function<void()> action);
    // A shade with a card on it, hidden at first.
    static Object& dialog(Object& parent, const std::string& name);
    // A card on nothing, hidden at first: what lies around it stays in reach.
    static Object& card(Object& parent, const std::string& name);
    // The text of an object made by label or of a button's caption object.
    static Text& textOf(Object& object);
};

} // namespace ks

#pragma once

#include "platform/Geometry.h"

namespace ks {

// The placement of an object inside its parent's rectangle (anchor model).
// Fractions and positions are relative to the parent; (0, 0) is its top-left.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the point the anchors give it.
    Vec2 anchoredPosition{};
    // The explicit size: what the rectangle adds to the span of its anchors;
    // with coinciding anchors it is the rectangle's size.
    Vec2 sizeDelta{100.0f, 100.0f};

    // This rectangle on screen, given the parent's rectangle on screen.
    Rect resolve(const Rect& parent) const;

    // Anchors stretched over the whole parent, no offset.
    static RectTransform fill();
    // Coinciding anchors and pivot at a fraction of the parent; explicit size.
    static RectTransform at(Vec2 anchor, Vec2 size, Vec2 position = {});
};

} // namespace ks

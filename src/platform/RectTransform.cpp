/*
 * Turns anchors, pivot, offset and size into a rectangle on screen, and builds two ready-made
 * placements.
 */
#include "platform/RectTransform.h"

namespace ks {

Rect RectTransform::resolve(const Rect& parent) const {
    const float spanLeft = parent.x + anchorMin.x * parent.width;
    const float spanTop = parent.y + anchorMin.y * parent.height;
    const float spanWidth = (anchorMax.x - anchorMin.x) * parent.width;
    const float spanHeight = (anchorMax.y - anchorMin.y) * parent.height;
    const float width = spanWidth + sizeDelta.x;
    const float height = spanHeight + sizeDelta.y;
    // Example across: parent x 0 and width 200, anchors 0.25 to 0.75, pivot 0.5, offset 10, size
    // delta 20. The span starts at 50 and is 100 wide, the width is 120, the pivot lies at 50 + 50
    // + 10 = 110, and the left edge at 110 - 60 = 50.
    const float pivotX = spanLeft + spanWidth * pivot.x + anchoredPosition.x;
    const float pivotY = spanTop + spanHeight * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

RectTransform RectTransform::fill() {
    RectTransform rect;
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    return rect;
}

RectTransform RectTransform::at(Vec2 anchor, Vec2 size, Vec2 position) {
    RectTransform rect;
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.pivot = anchor;
    rect.sizeDelta = size;
    rect.anchoredPosition = position;
    return rect;
}

} // namespace ks

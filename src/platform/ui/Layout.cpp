/*
 * Resolves rectangles from the root down and runs the layout passes that precede drawing. Both
 * passes skip an inactive object with everything below it. The clip helpers narrow the visible
 * area at each scrolling list on the way down the tree.
 */
#include "platform/ui/Layout.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/LateLayout.h"
#include "platform/ui/ScrollList.h"

#include <algorithm>

namespace ks {

Rect Layout::screenRect(const Object& object) {
    const Rect parent =
        object.parent() ? screenRect(*object.parent()) : object.engine().screenRect();
    return object.rect.resolve(parent);
}

namespace {

void stackRows(Object& object) {
    if (!object.activeSelf()) {
        return;
    }
    // Laid out before the children are visited, so rows it makes or shows are reached in the same
    // pass.
    if (auto* list = object.getComponent<ScrollList>()) {
        list->layoutContent();
    }
    for (const auto& child : object.children()) {
        stackRows(*child);
    }
}

} // namespace

void Layout::layOutLate(Object& object) {
    if (!object.activeSelf()) {
        return;
    }
    for (const auto& component : object.components()) {
        if (auto* late = dynamic_cast<LateLayout*>(component.get());
            late && !component->isRemoved()) {
            late->layOutLate();
        }
    }
    for (const auto& child : object.children()) {
        layOutLate(*child);
    }
}

void Layout::layOutLists(Object& root) {
    // Late layouts may resize or hide rows, which the stacking then reads.
    layOutLate(root);
    stackRows(root);
}

bool Layout::clipsChildren(const Object& object) {
    return object.getComponent<ScrollList>() != nullptr;
}

Rect Layout::intersection(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    // Spans 0 to 10 and 20 to 25 give left 20 and right 10; the width of -10 becomes 0.
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

std::optional<Rect> Layout::childClip(const Object& object, const Rect& rect,
                                      const std::optional<Rect>& clip) {
    if (!clipsChildren(object)) {
        return clip;
    }
    // Nested lists can only shrink the clip, never widen it.
    return clip ? intersection(*clip, rect) : rect;
}

} // namespace ks

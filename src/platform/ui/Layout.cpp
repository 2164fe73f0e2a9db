#include "platform/ui/Layout.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/ScrollList.h"

#include <algorithm>

namespace ks {

Rect Layout::screenRect(const Object& object) {
    const Rect parent =
        object.parent() ? screenRect(*object.parent()) : object.engine().screenRect();
    return object.rect.resolve(parent);
}

void Layout::layOutLists(Object& root) {
    if (!root.activeSelf()) {
        return;
    }
    if (auto* list = root.getComponent<ScrollList>()) {
        list->layoutContent();
    }
    for (const auto& child : root.children()) {
        layOutLists(*child);
    }
}

bool Layout::clipsChildren(const Object& object) {
    return object.getComponent<ScrollList>() != nullptr;
}

Rect Layout::intersection(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

std::optional<Rect> Layout::childClip(const Object& object, const Rect& rect,
                                      const std::optional<Rect>& clip) {
    if (!clipsChildren(object)) {
        return clip;
    }
    return clip ? intersection(*clip, rect) : rect;
}

} // namespace ks

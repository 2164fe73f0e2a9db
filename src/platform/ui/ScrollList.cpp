#include "platform/ui/ScrollList.h"

#include "platform/Object.h"
#include "platform/ui/Layout.h"

#include <algorithm>

namespace ks {

void ScrollList::awake() {
    if (!content && !object().children().empty()) {
        content = object().children().front().get();
    }
}

void ScrollList::setScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxOffset());
    if (content) {
        content->rect.anchoredPosition = {0.0f, -offset_};
    }
}

float ScrollList::maxOffset() const {
    return std::max(0.0f, contentHeight_ - Layout::screenRect(object()).height);
}

void ScrollList::layoutContent() {
    if (!content) {
        return;
    }
    float y = 0.0f;
    bool first = true;
    for (const auto& row : content->children()) {
        if (!row->activeSelf()) {
            continue;
        }
        if (!first) {
            y += spacing;
        }
        first = false;
        row->rect.anchorMin.y = 0.0f;
        row->rect.anchorMax.y = 0.0f;
        row->rect.pivot.y = 0.0f;
        row->rect.anchoredPosition.y = y;
        y += row->rect.sizeDelta.y;
    }
    contentHeight_ = y;
    content->rect.anchorMin = {0.0f, 0.0f};
    content->rect.anchorMax = {1.0f, 0.0f};
    content->rect.pivot = {0.0f, 0.0f};
    content->rect.sizeDelta = {0.0f, contentHeight_};
    // The content may have shrunk below the offset.
    setScrollOffset(offset_);
}

void ScrollList::onPointerDown(const PointerEvent& event) {
    if (dragPointer_ >= 0) {
        return;
    }
    dragPointer_ = event.id;
    dragStartY_ = event.position.y;
    dragStartOffset_ = offset_;
}

void ScrollList::onPointerDrag(const PointerEvent& event) {
    if (event.id == dragPointer_) {
        setScrollOffset(dragStartOffset_ - (event.position.y - dragStartY_));
    }
}

void ScrollList::onPointerUp(const PointerEvent& event) {
    if (event.id == dragPointer_) {
        dragPointer_ = -1;
    }
}

} // namespace ks

#pragma once

#include "platform/Component.h"
#include "platform/ui/PointerHandler.h"

namespace ks {

class Object;

// A viewport that scrolls its content vertically. The content's active
// children are stacked top to bottom, each as tall as its explicit height;
// the content spans the viewport's width and is as tall as its rows. A drag
// (also one that starts on a row) or the mouse wheel scrolls, clamped to the
// content. Objects outside the viewport are neither drawn nor hit.
class ScrollList : public Component, public PointerHandler {
public:
    // The child whose children are the rows; the first child when unset.
    Object* content = nullptr;
    float spacing = 0.0f;
    // Pixels scrolled per notch of the wheel.
    float wheelStep = 40.0f;

    // How far the content is scrolled up, in pixels (0 shows its top).
    float scrollOffset() const { return offset_; }
    void setScrollOffset(float offset);
    void scrollBy(float pixels) { setScrollOffset(offset_ + pixels); }
    // The rows' total height after the last layout.
    float contentHeight() const { return contentHeight_; }

    // Stacks the rows and places the content at the scroll offset. Runs every
    // frame and before drawing; call it to see new rows' places at once.
    void layoutContent();

    void awake() override;
    void update() override { layoutContent(); }

    bool handlesDrag() const override { return true; }
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    // A wheel notch away from the user (positive) scrolls towards the top.
    void onWheel(float delta) { scrollBy(-delta * wheelStep); }

private:
    float maxOffset() const;

    float offset_ = 0.0f;
    float contentHeight_ = 0.0f;
    int dragPointer_ = -1;
    float dragStartY_ = 0.0f;
    float dragStartOffset_ = 0.0f;
};

} // namespace ks

#pragma once

#include "platform/Component.h"
#include "platform/ui/PointerHandler.h"

#include <cstddef>
#include <vector>

namespace ks {

class Object;
class RowSource;

// A viewport that scrolls its content vertically. The content's active
// children are stacked top to bottom, each as tall as its explicit height;
// the content spans the viewport's width and is as tall as its rows. A drag
// (also one that starts on a row) or the mouse wheel scrolls, clamped to the
// content. Objects outside the viewport are neither drawn nor hit.
//
// With a row source the rows come from data instead: the content holds
// objects only for the rows in view and a margin around them, and as the
// list scrolls the objects of rows that left are bound to the rows that came.
class ScrollList : public Component, public PointerHandler {
public:
    // The child whose children are the rows; the first child when unset.
    Object* content = nullptr;
    // A bar along the viewport whose length and place show which part of
    // the content is in view, hidden when it all is; optional. Its width
    // and side are its own; the list sets its height and top.
    Object* indicator = nullptr;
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

    // Shows the source's rows from now on (none: the content's children);
    // call it again whenever the source's rows change. The source outlives
    // its use here.
    void setSource(RowSource* source);
    RowSource* source() const { return source_; }
    // The object showing a row of the source, after scrolling as little as
    // brings the whole row into view.
    Object& reveal(std::size_t row);
    // The object showing a row of the source: its own while the row is in
    // view or its margin, else one bound to it until the next layout or the
    // next look at a row of its kind.
    Object& rowObject(std::size_t row);

    void awake() override;
    void update() override { layoutContent(); }

    bool handlesDrag() const override { return true; }
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    // A wheel notch away from the user (positive) scrolls towards the top.
    void onWheel(float delta) { scrollBy(-delta * wheelStep); }

private:
    struct Bound {
        std::size_t row;
        std::size_t kind;
        Object* object;
    };

    float maxOffset() const;
    void placeIndicator();
    float viewportHeight() const;
    void stackChildren();
    void layOutSourceRows();
    bool kindsChanged() const;
    void placeRows();
    void bindRange(std::size_t first, std::size_t end);
    void rebind(std::size_t first, std::size_t end);
    Bound bind(std::size_t row);
    void release(const Bound& bound);
    void releaseAll();
    void position(Object& object, std::size_t row) const;
    const Bound* find(const std::vector<Bound>& in, std::size_t row) const;

    float offset_ = 0.0f;
    float contentHeight_ = 0.0f;
    int dragPointer_ = -1;
    float dragStartY_ = 0.0f;
    float dragStartOffset_ = 0.0f;

    RowSource* source_ = nullptr;
    // Per kind: the first object made for it (its height is the kind's), the
    // height the rows were placed with, and the objects that show no row.
    std::vector<Object*> samples_;
    std::vector<float> kindHeights_;
    std::vector<std::vector<Object*>> spare_;
    // Each row's top, and the content's height after the last one.
    std::vector<float> tops_;
    float laidOutSpacing_ = 0.0f;
    bool placesStale_ = true;
    // The rows with an object, in row order; and those bound for a look.
    std::vector<Bound> bound_;
    std::vector<Bound> looked_;
};

} // namespace ks

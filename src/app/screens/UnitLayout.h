#pragma once

#include "platform/Geometry.h"
#include "platform/RectTransform.h"
#include "platform/ScreenMetrics.h"

namespace ks {

class Object;
class Text;

// Places objects with sizes given in density-independent units, converted
// to the pixels of one screen.
class UnitLayout {
public:
    explicit UnitLayout(const ScreenMetrics& screen);

    float pixels(float units) const { return units * pixelsPerUnit_; }
    // The screen's size in units.
    float width() const { return width_; }
    float height() const { return height_; }
    bool portrait() const { return height_ > width_; }

    // The rectangle with its explicit size and position converted; fractions stay.
    void place(Object& object, RectTransform inUnits) const;
    // Coinciding anchors and pivot at a fraction of the parent (see RectTransform::at).
    void place(Object& object, Vec2 anchor, Vec2 size, Vec2 position = {}) const;
    // Anchored at the parent's top-left.
    void placeTopLeft(Object& object, Vec2 size, Vec2 position) const;
    // Anchored at the parent's top-left, over the rectangle.
    void placeTopLeft(Object& object, const Rect& box) const;
    void font(Text& label, float units) const;
    // A button made by DesignKit::button: its rectangle, corners and caption.
    void placeButton(Object& button, Vec2 anchor, Vec2 size, Vec2 position, float fontUnits) const;
    // The same over a rectangle from the parent's top-left.
    void placeButton(Object& button, const Rect& box, float fontUnits) const;
    void corners(Object& object, float units) const;

private:
    float pixelsPerUnit_;
    float width_;
    float height_;
};

} // namespace ks

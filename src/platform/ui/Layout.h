#pragma once

#include "platform/Geometry.h"

#include <optional>

namespace ks {

class Object;

// Where objects lie on the screen, from their rectangles up to the screen's.
class Layout {
public:
    static Rect screenRect(const Object& object);
    // Runs the visible LateLayout components in tree order, then stacks the
    // rows of every visible scrolling list, outer lists first.
    static void layOutLists(Object& root);
    // Runs the LateLayout components of the object and below it, if it shows.
    static void layOutLate(Object& object);
    // Whether the object's children are cut to its rectangle (a scrolling list's viewport).
    static bool clipsChildren(const Object& object);
    // The part that two rectangles share; empty (zero size) when they do not meet.
    static Rect intersection(const Rect& a, const Rect& b);
    // The clip that an object's children are drawn and hit within, given the
    // clip the object itself lies in (none: the whole screen).
    static std::optional<Rect> childClip(const Object& object, const Rect& rect,
                                         const std::optional<Rect>& clip);
};

} // namespace ks

#pragma once

#include "platform/DrawList.h"
#include "platform/Geometry.h"

#include <optional>

namespace ks {

class Object;

// Lists what a tree draws, for the renderer, the frame signature and hit
// testing alike. Objects come in tree order (children after their parent,
// later siblings after earlier ones), each with an item per image and text
// that shows something, in component order; an object that takes input
// (an Image or Text with raycastTarget, or a PointerHandler) but draws
// nothing has a hit area instead. Hidden and destroyed objects with all
// below them are left out, and so is whatever lies wholly outside the
// clip of a list it is in. Layout is not its business: lay the tree out
// first.
class DrawListBuilder {
public:
    // Replaces the list's items; its storage is reused from frame to frame.
    static void build(Object& root, const Rect& screen, DrawList& out);

private:
    static void add(Object& object, const Rect& parentRect, const std::optional<Rect>& clip,
                    DrawList& out);
    static void addOwn(Object& object, const Rect& rect, const std::optional<Rect>& clip,
                       DrawList& out);
};

} // namespace ks

#pragma once

#include "platform/Geometry.h"

namespace ks {

class Object;

// Where objects lie on the screen, from their rectangles up to the screen's.
class Layout {
public:
    static Rect screenRect(const Object& object);
};

} // namespace ks

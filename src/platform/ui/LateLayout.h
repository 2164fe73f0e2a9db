#pragma once

namespace ks {

// A component that places objects after the frame's work and before its
// draw list is made, so that what the work changed (a text, an object shown
// or hidden) is drawn in its new place in the same frame. Scrolling lists
// lay out their rows after it.
class LateLayout {
public:
    virtual ~LateLayout() = default;
    virtual void layOutLate() = 0;
};

} // namespace ks

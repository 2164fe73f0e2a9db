#pragma once

#include "platform/Input.h"

namespace ks {

// A component that takes pointer events. The event system sends a pointer's
// down to the top-most visible object under it that takes input (or its
// nearest ancestor with a handler), and that pointer's up to the same handler,
// wherever the pointer is lifted.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent& /*event*/) {}
    virtual void onPointerUp(const PointerEvent& /*event*/) {}
    // The pointer that went down here moved (drags for scrolling).
    virtual void onPointerDrag(const PointerEvent& /*event*/) {}
    // The pointer that went down here was taken over by an ancestor that
    // handles drags (a list being scrolled); no up will follow. By default
    // it ends the press like an up, so no handler is left holding a press.
    virtual void onPointerCancel(const PointerEvent& event) { onPointerUp(event); }
    // Whether a drag that starts on a child is taken over by this handler.
    virtual bool handlesDrag() const { return false; }
};

} // namespace ks

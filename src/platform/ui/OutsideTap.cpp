#include "platform/ui/OutsideTap.h"

#include "platform/Engine.h"
#include "platform/Guard.h"
#include "platform/ui/EventSystem.h"

namespace ks {

// The screen as the last frame drew it, as the learner saw it.
bool OutsideTap::onItself(const PointerEvent& event) {
    return EventSystem::hitTest(engine().drawList(), event.position) == &object();
}

void OutsideTap::onPointerDown(const PointerEvent& event) {
    pressedPointer_ = onItself(event) ? event.id : -1;
}

void OutsideTap::onPointerUp(const PointerEvent& event) {
    if (event.id != pressedPointer_) {
        return;
    }
    pressedPointer_ = -1;
    if (action && object().activeInHierarchy() && onItself(event)) {
        markChanged();
        guarded(action);
    }
}

} // namespace ks

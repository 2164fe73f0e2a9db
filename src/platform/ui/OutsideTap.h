#pragma once

#include "platform/Component.h"
#include "platform/ui/PointerHandler.h"

#include <functional>

namespace ks {

// Runs its action when a pointer goes down and comes up on this object
// itself, not on one of its children: a tap on a dialog's shade, outside its
// card, closes the dialog, while a tap on the card's own background does not.
class OutsideTap : public Component, public PointerHandler {
public:
    std::function<void()> action;

    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    bool onItself(const PointerEvent& event);

    int pressedPointer_ = -1;
};

} // namespace ks

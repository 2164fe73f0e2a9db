#include "platform/ui/Button.h"

#include "platform/Guard.h"
#include "platform/Object.h"
#include "platform/ui/Layout.h"

namespace ks {

void Button::click() {
    // A click from outside the frame (the script runner, a test) is news.
    markChanged();
    // Copies: an action may rebind the button.
    const auto design = designActions_;
    const auto code = codeActions_;
    for (const auto& action : design) {
        guarded(action);
    }
    for (const auto& action : code) {
        guarded(action);
    }
}

void Button::onPointerDown(const PointerEvent& event) {
    if (interactable) {
        pressedPointer_ = event.id;
    }
}

void Button::onPointerUp(const PointerEvent& event) {
    if (event.id != pressedPointer_) {
        return;
    }
    pressedPointer_ = -1;
    if (interactable && object().activeInHierarchy() &&
        Layout::screenRect(object()).contains(event.position)) {
        click();
    }
}

void Button::onPointerCancel(const PointerEvent& event) {
    if (event.id == pressedPointer_) {
        pressedPointer_ = -1;
    }
}

} // namespace ks

/*
 * Keeps the text and a selected flag, and pushes both to the label through showText() after each
 * change. Selection is all or nothing: a press and release of one pointer within the field selects
 * the whole text, and copy() sends it to the clipboard.
 */
#include "platform/ui/InputField.h"

#include "platform/Clipboard.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

namespace ks {

void InputField::awake() {
    if (!textComponent) {
        textComponent = object().getComponentInChildren<Text>(true);
    }
    // Text set before a label was known is shown now, since showText() does nothing without one.
    showText();
}

void InputField::setText(std::string text) {
    text_ = std::move(text);
    selected_ = false;
    showText();
}

void InputField::selectAll() {
    // Empty text cannot be selected, so copy() then returns false.
    selected_ = !text_.empty();
    showText();
}

void InputField::deselect() {
    selected_ = false;
    showText();
}

void InputField::showText() {
    if (textComponent) {
        textComponent->text = text_;
        textComponent->highlight = selected_ ? selectionColor : Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

bool InputField::copy() {
    if (!selected_) {
        return false;
    }
    if (!clipboard) {
        Log::error("input field '", object().name(), "' has no clipboard to copy to");
        return false;
    }
    clipboard->setText(text_);
    return true;
}

void InputField::update() {
    if (selected_ && engine().input().keyDown("ctrl+c")) {
        copy();
    }
}

void InputField::onPointerDown(const PointerEvent& event) {
    pressedPointer_ = event.id;
}

void InputField::onPointerUp(const PointerEvent& event) {
    if (event.id != pressedPointer_) {
        return;
    }
    // Cleared before the bounds check, so a release outside also ends the press.
    pressedPointer_ = -1;
    if (Layout::screenRect(object()).contains(event.position)) {
        selectAll();
    }
}

} // namespace ks

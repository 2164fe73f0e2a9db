#include "keyboard/UIPianoKey.h"

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ks {

namespace {

// The first label on the key's object or below it, depth first, skipping
// hidden children. Whether the key itself is shown does not matter: a hidden
// keyboard still gets its labels renamed.
Text* findLabel(const Object& object) {
    if (Text* own = object.getComponent<Text>()) {
        return own;
    }
    for (const auto& child : object.children()) {
        if (!child->activeSelf()) {
            continue;
        }
        if (Text* found = findLabel(*child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void UIPianoKey::awake() {
    keyImage = object().getComponent<Image>();
    if (!keyImage) {
        Log::error("key '", object().name(), "' has no image; it cannot be highlighted");
        return;
    }
    defaultColor = keyImage->color;
}

void UIPianoKey::setHighlight(const Color& color) {
    if (keyImage) {
        keyImage->color = color;
    }
}

void UIPianoKey::resetHighlight() {
    setHighlight(defaultColor);
}

void UIPianoKey::setNumberName(const std::string& v) {
    if (Text* label = findLabel(object())) {
        label->text = v;
    }
    numberName = v;
}

void UIPianoKey::onPointerDown(const PointerEvent& event) {
    heldPointers_.insert(event.id);
    if (onKeyPress) {
        onKeyPress(object().name());
    }
}

void UIPianoKey::onPointerUp(const PointerEvent& event) {
    if (heldPointers_.erase(event.id) == 0) {
        return;
    }
    if (onKeyUnPress) {
        onKeyUnPress(object().name());
    }
}

} // namespace ks

#include "app/screens/EscapeBack.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"

#include <string_view>

namespace ks {

namespace {

// Closers of a dialog or card first, then the screens' ways back.
constexpr std::string_view kBackButtons[] = {
    "closeListenSetup",        // the listening set-up, on the practice card's shade
    "hidePracticeDialog",      // the lesson's practice card
    "onOk",                    // the library's info dialog
    "cancelRemove",            // the library's question before a removal
    "actionCloseExportDialog", // the editor's upload result
    "actionStayInEditor",      // the editor's question on leaving
    "toMenu",                  // the lesson and free play
    "actionBackToMainScene",   // the editor
};

Button* pressable(const Object& object, std::string_view name) {
    if (!object.activeSelf()) {
        return nullptr;
    }
    if (object.name() == name) {
        if (auto* button = object.getComponent<Button>(); button && button->interactable) {
            return button;
        }
    }
    for (const auto& child : object.children()) {
        if (Button* found = pressable(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void EscapeBack::update() {
    if (!engine().input().keyDown("escape")) {
        return;
    }
    for (const std::string_view name : kBackButtons) {
        if (Button* button = pressable(object(), name)) {
            button->click();
            return;
        }
    }
}

} // namespace ks

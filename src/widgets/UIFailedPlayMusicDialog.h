#pragma once

#include "platform/Component.h"

#include <functional>

namespace ks {

class Button;

// A dialog with a continue and a repeat button, each bound to the action given
// when the dialog is shown.
class UIFailedPlayMusicDialog : public Component {
public:
    using Action = std::function<void()>;

    // Editor-set.
    Button* continueButton = nullptr;
    Button* repeatButton = nullptr;

    // Replaces the actions that code attached to both buttons (design actions
    // stay) by ones that run the given action, if set, and then hide the
    // dialog; then shows the dialog.
    void show(Action continueAction, Action repeatAction);
    void hide();

private:
    void bind(Button& button, Action action);
};

} // namespace ks

/*
 * Binds both buttons afresh each time the dialog is shown, so that a click runs the latest action
 * and then hides the dialog.
 */
#include "widgets/UIFailedPlayMusicDialog.h"

#include "platform/Object.h"
#include "platform/ui/Button.h"

namespace ks {

void UIFailedPlayMusicDialog::show(Action continueAction, Action repeatAction) {
    // Both buttons are checked before either is bound, so a missing one leaves the other's actions
    // alone.
    Button& continueTarget = required(continueButton, "continueButton");
    Button& repeatTarget = required(repeatButton, "repeatButton");
    bind(continueTarget, std::move(continueAction));
    bind(repeatTarget, std::move(repeatAction));
    object().setActive(true);
}

void UIFailedPlayMusicDialog::hide() {
    object().setActive(false);
}

void UIFailedPlayMusicDialog::bind(Button& button, Action action) {
    button.removeAllCodeActions();
    // The button may outlive the dialog.
    button.addAction([self = WeakRef(*this), action = std::move(action)] {
        if (action) {
            action();
        }
        // Looked up only after the action has run, since the action may itself have removed the
        // dialog.
        if (UIFailedPlayMusicDialog* dialog = self.get()) {
            dialog->hide();
        }
    });
}

} // namespace ks

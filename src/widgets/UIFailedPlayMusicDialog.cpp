#include "widgets/UIFailedPlayMusicDialog.h"

#include "platform/Object.h"
#include "platform/ui/Button.h"

namespace ks {

void UIFailedPlayMusicDialog::show(Action continueAction, Action repeatAction) {
    bind(*continueButton, std::move(continueAction));
    bind(*repeatButton, std::move(repeatAction));
    object().setActive(true);
}

void UIFailedPlayMusicDialog::hide() {
    object().setActive(false);
}

void UIFailedPlayMusicDialog::bind(Button& button, Action action) {
    button.removeAllCodeActions();
    button.addAction([this, action = std::move(action)] {
        if (action) {
            action();
        }
        hide();
    });
}

} // namespace ks

/*
 * Drives a single dialog panel: start() hides it, showDialog() fills in the text before showing
 * it, and OK or a successful test-mode press hides it again.
 */
#include "library/HintManager.h"

#include "library/ServerMusicManager.h"
#include "platform/Object.h"
#include "platform/ui/InputField.h"

namespace ks {

void HintManager::start() {
    dialogObject().setActive(false);
}

void HintManager::showDialog(const std::string& s) {
    required(text, "text").setText(s);
    dialogObject().setActive(true);
}

void HintManager::showEmailDialog() {
    showDialog(contactMessage + contactAddress);
}

void HintManager::onOk() {
    dialogObject().setActive(false);
}

void HintManager::onTestMode() {
    ++testmode;
    // With the default count of 10, the eleventh press is the first to pass.
    if (testmode > testModePressCount) {
        required(serverMusicManager, "serverMusicManager").adctionShowTests();
        dialogObject().setActive(false);
    }
}

} // namespace ks

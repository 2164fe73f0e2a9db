/*
 * Restores three practice choices from the settings store on waking, then keeps fields, store,
 * lesson and buttons in step. Each setter updates its field, writes the setting, passes the value
 * on through its apply method and has showChoices refresh the buttons. Waking runs the same apply
 * steps but writes nothing, so a stored value that was not accepted stays stored until the next
 * choice.
 */
#include "lesson/PracticeOptions.h"

#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "sound/PianoPlayer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ks {

namespace {

constexpr int fullSpeed = 100;

bool offered(int percent) {
    return std::find(PracticeOptions::tempos.begin(), PracticeOptions::tempos.end(), percent) !=
           PracticeOptions::tempos.end();
}

} // namespace

// Falls back where setTempo would throw: a stored 60 gives 100, while 75 stays 75.
int PracticeOptions::storedTempo(int stored) {
    return offered(stored) ? stored : fullSpeed;
}

void PracticeOptions::awake() {
    const Settings& settings = engine().settings();
    tempo = storedTempo(settings.getInt(tempoKey, fullSpeed));
    keyNames = settings.getInt(keyNamesKey, 0) == 1 ? UIPiano::KeyNames::Letters
                                                    : UIPiano::KeyNames::Numbers;
    // listenUnavailable must be set before this runs; a non-empty reason overrides a stored 1.
    listening = listenUnavailable.empty() && settings.getInt(listenKey, 0) == 1;
    applyTempo();
    applyKeyNames();
    applyListening();
    showChoices();
}

// A lesson missing its player or keyboard is reported by its controller,
// and plays nothing.
void PracticeOptions::applyTempo() {
    if (PianoPlayer* player = manager().pianoPlayer) {
        // The floating-point divisor matters: 75 gives 0.75, where integer division would give 0.
        player->speed = tempo / 100.0;
    }
}

void PracticeOptions::applyKeyNames() {
    if (UIPiano* keyboard = manager().uiPiano) {
        keyboard->setKeyNames(keyNames);
    }
}

void PracticeOptions::applyListening() {
    if (onListenChanged) {
        onListenChanged(listening);
    }
}

void PracticeOptions::setListening(bool listen) {
    if (!listenUnavailable.empty()) {
        Log::info("cannot listen to the piano: ", listenUnavailable);
        return;
    }
    listening = listen;
    engine().settings().setInt(listenKey, listen ? 1 : 0);
    applyListening();
    showChoices();
    // Comes last, so the handler finds the choice already stored and onListenChanged already
    // called.
    if (listen && onListenTurnedOn) {
        onListenTurnedOn();
    }
}

void PracticeOptions::showPracticeDialog() {
    showChoices();
    required(dialog, "dialog").setActive(true);
}

void PracticeOptions::hidePracticeDialog() {
    required(dialog, "dialog").setActive(false);
}

void PracticeOptions::setTempo(int percent) {
    // Checked before anything changes, so a refused speed leaves the field and the stored setting
    // as they were.
    if (!offered(percent)) {
        throw std::invalid_argument("no practice speed of " + std::to_string(percent) + " %");
    }
    tempo = percent;
    engine().settings().setInt(tempoKey, percent);
    applyTempo();
    showChoices();
    // The replay must follow applyTempo, which sets the player's new speed.
    manager().actionReplay();
}

void PracticeOptions::setKeyNames(UIPiano::KeyNames names) {
    keyNames = names;
    engine().settings().setInt(keyNamesKey, names == UIPiano::KeyNames::Letters ? 1 : 0);
    applyKeyNames();
    manager().updateNextNotes();
    showChoices();
}

void PracticeOptions::showChoices() {
    if (!showChosen) {
        return;
    }
    for (std::size_t i = 0; i < tempos.size(); ++i) {
        if (tempoButtons[i]) {
            showChosen(*tempoButtons[i], tempos[i] == tempo);
        }
    }
    // The index follows the button order, numbers then letters, and matches the stored 0 or 1.
    const std::size_t chosenNames = keyNames == UIPiano::KeyNames::Letters ? 1 : 0;
    for (std::size_t i = 0; i < keyNamesButtons.size(); ++i) {
        if (keyNamesButtons[i]) {
            showChosen(*keyNamesButtons[i], i == chosenNames);
        }
    }
    if (listenButton && listenUnavailable.empty()) {
        showChosen(*listenButton, listening);
    }
}

} // namespace ks

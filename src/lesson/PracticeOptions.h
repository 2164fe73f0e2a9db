#pragma once

#include "keyboard/UIPiano.h"
#include "platform/Component.h"

#include <array>
#include <functional>
#include <string>

namespace ks {

class GameManager;
class Object;

// The lesson screen's practice choices, kept in the settings store: the
// demonstration's speed, how the keys are labelled and whether the app
// listens to a real piano. Until the learner chooses, the lesson plays at
// full speed with numbered keys and does not listen.
class PracticeOptions : public Component {
public:
    static constexpr const char* tempoKey = "practiceTempo";
    static constexpr const char* keyNamesKey = "keyNames";
    static constexpr const char* listenKey = "listenToPiano";
    // The speeds offered, in percent of the piece's own.
    static constexpr std::array<int, 3> tempos = {50, 75, 100};

    // Design data. The buttons are in the order of tempos, and of the key
    // names (numbers, letters).
    GameManager* gameManager = nullptr;
    Object* dialog = nullptr;
    std::array<Object*, tempos.size()> tempoButtons{};
    std::array<Object*, 2> keyNamesButtons{};
    Object* listenButton = nullptr;
    // Starts or stops listening to the microphone; may be empty.
    std::function<void(bool listen)> onListenChanged;
    // When the learner turns the listening on (not when a stored choice
    // does): the first time's set-up; may be empty.
    std::function<void()> onListenTurnedOn;
    // Why the app cannot listen here; empty when it can.
    std::string listenUnavailable;
    // Shows a choice's button as the one chosen or not.
    std::function<void(Object& button, bool chosen)> showChosen;

    int tempo = 100;
    UIPiano::KeyNames keyNames = UIPiano::KeyNames::Numbers;
    bool listening = false;

    // Reads the stored choices and gives them to the player and the keyboard.
    void awake() override;

    void showPracticeDialog();
    void hidePracticeDialog();
    // Stores the speed and plays the current part again at it; a speed that
    // is not offered is refused.
    void setTempo(int percent);
    // Stores the style and labels the keys and the upcoming notes with it.
    void setKeyNames(UIPiano::KeyNames names);
    // Stores the choice and starts or stops listening; refused, with a log
    // line, where the app cannot listen.
    void setListening(bool listen);

    // A stored speed that is not offered reads as full speed.
    static int storedTempo(int stored);

private:
    GameManager& manager() const { return required(gameManager, "gameManager"); }
    void applyTempo();
    void applyKeyNames();
    void applyListening();
    void showChoices();
};

} // namespace ks

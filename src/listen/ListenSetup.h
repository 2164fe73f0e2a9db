#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>

namespace ks {

class MicrophoneKeyboard;
class Object;
class Settings;

// The first time the app listens to a piano: asks for any C, and tells from
// what the microphone hears whether the level is enough and how far the
// piano is from the standard tuning, or that nothing or only noise came in.
// The notes heard meanwhile are not presses. Once a C is heard, the settings
// keep that the set-up was done.
class ListenSetup : public Component {
public:
    static constexpr const char* doneKey = "listenSetupDone";
    // How long it waits for a note before saying what it heard instead, and
    // again each time as long until a C is heard.
    static constexpr double patienceSeconds = 6.0;
    // Below this level (RMS, about -50 dB) the microphone hears nothing.
    static constexpr float silenceLevel = 0.003f;
    // A C heard below this level (about -30 dB) is quiet.
    static constexpr float quietLevel = 0.03f;

    // Design data.
    MicrophoneKeyboard* microphone = nullptr;
    Object* card = nullptr;
    // May be null: the card the set-up takes the place of while it shows.
    Object* covered = nullptr;
    // May be null: a bar whose width follows the level.
    Object* levelBar = nullptr;
    // Shows the message; done once a C was heard.
    std::function<void(const std::string& message, bool done)> showMessage;

    static bool isDone(const Settings& settings);

    // Shows the set-up and takes the microphone's notes, while listening.
    void begin();
    // Begins unless the settings keep that it was done.
    void beginFirstTime();
    // Hides it and gives the notes back to the keys.
    void close();
    bool isShowing() const { return showing_; }
    void update() override;

private:
    void hear(const std::string& name);
    void tellWhatCameIn();
    std::string tuningText() const;

    bool showing_ = false;
    double startedAt_ = 0.0;
    float loudest_ = 0.0f;
    bool done_ = false;
};

} // namespace ks

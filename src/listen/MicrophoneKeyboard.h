#pragma once

#include "data/Pitch.h"
#include "platform/Component.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {

class MicrophoneListener;
class Object;
class UIPiano;
struct DetectedNote;
struct Microphone;

// Plays the on-screen keyboard from a real piano heard through the
// microphone, while it is asked to listen: each note
// heard presses its key and lets it go on the next frame, through the
// keyboard's own press path, so the lesson judges and lights it as a tap,
// but the app does not sound it (the piano already does). A note the app
// itself sounds is not a press. Shows its badge, with the level, while it
// listens.
class MicrophoneKeyboard : public Component {
public:
    UIPiano* piano = nullptr;
    Microphone* microphone = nullptr;
    // May be null: shown while listening.
    Object* indicator = nullptr;
    // May be null: a bar whose width follows the microphone's level.
    Object* levelBar = nullptr;
    // While set, the notes heard go here instead of to the keys (the
    // listening set-up takes them); with the note's name.
    std::function<void(const std::string& name)> onHeard;

    MicrophoneKeyboard();
    ~MicrophoneKeyboard() override;

    void update() override;

    bool isListening() const { return listener_ != nullptr; }
    // Opens the microphone and listens, or stops and closes it. Without a
    // microphone it writes a log line and does not listen.
    void setListening(bool listen);
    // Why the app cannot listen here; empty when it can.
    static std::string unavailableReason(const Microphone* microphone);
    // The microphone's level, 0 to 1 (RMS), and the piano's tuning offset
    // learnt so far; 0 while not listening.
    float level() const;
    double tuningCents() const;
    // A level on the bar: decibels from -60 to 0 fill it from 0 to 1.
    static float levelFill(float level);

private:
    void listen();
    void stopListening();
    void hear(const DetectedNote& note);
    void showLevel();
    void showListening();

    std::unique_ptr<MicrophoneListener> listener_;
    std::vector<Pitch> pressed_;
};

} // namespace ks

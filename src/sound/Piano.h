#pragma once

#include "platform/Audio.h"
#include "platform/Component.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ks {

// The sampled piano: one voice per note name, each playing the nearest
// recorded clip shifted in equal temperament. Released notes fade out frame by
// frame.
class Piano : public Component {
public:
    Piano() = default;
    // For a piano added to a screen that already runs, which wakes it at once.
    explicit Piano(std::vector<std::shared_ptr<const AudioClip>> clips) : notes(std::move(clips)) {}

    std::map<std::string, std::unique_ptr<Voice>> voices;
    std::vector<std::string> pressedButtons;
    // Released notes whose voices are fading out, in release order.
    std::vector<std::string> unPressedButtons;
    // The recorded samples, each named after the note it was recorded at.
    std::vector<std::shared_ptr<const AudioClip>> notes;

    // Builds the 72 voices. Without clips the voices stay silent (one error
    // line), so that lessons still run.
    void awake() override;
    // The fade of released notes.
    void update() override;

    // An unknown note name throws std::out_of_range naming it (after the press
    // has been listed).
    void onButtonPress(const std::string& note, float velocity);
    void onButtonUnPress(const std::string& note);
    // Restarts the note's voice at the velocity (0 means full volume); the
    // lists stay as they are.
    void play(const std::string& note, float velocity);
    bool isPressed(const std::string& note) const;
    // Silences every listed note at once (names without a voice are passed
    // over); the lists stay as they are.
    void stop();

    // The position in existingNoteIndexes of the value nearest to the target;
    // the earlier position wins a tie, and an empty list gives 0.
    static int getNearestNoteIndex(int targetNoteIndex, std::span<const int> existingNoteIndexes);
    // The playback rate that turns a sample recorded at one note index into
    // another: 2^(semitones / 12), in single precision.
    static float pitchRatio(int targetNoteIndex, int sampleNoteIndex);

private:
    Voice& voiceOf(const std::string& note) const;
};

} // namespace ks

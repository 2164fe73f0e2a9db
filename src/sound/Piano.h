#pragma once

#include "data/Pitch.h"
#include "platform/Audio.h"
#include "platform/Component.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks {

// The sampled piano: one voice per note of the table, each playing the
// nearest recorded clip shifted in equal temperament. Released notes fade out
// frame by frame. Notes are pitches inside; the operations taking names are
// the callers' edge and turn the name into its pitch first.
class Piano : public Component {
public:
    Piano() = default;
    // For a piano added to a screen that already runs, which wakes it at once.
    explicit Piano(std::vector<std::shared_ptr<const AudioClip>> clips) : notes(std::move(clips)) {}

    // The voice of each pitch; by name too, for callers that hold names.
    class VoiceMap : public std::map<Pitch, std::unique_ptr<Voice>> {
    public:
        using map::at;
        // Throws std::out_of_range, naming it, for a name outside the table.
        const std::unique_ptr<Voice>& at(std::string_view name) const;
    };

    VoiceMap voices;
    std::vector<Pitch> pressedButtons;
    // Released notes whose voices are fading out, in release order.
    std::vector<Pitch> unPressedButtons;
    // The recorded samples, each named after the note it was recorded at.
    std::vector<std::shared_ptr<const AudioClip>> notes;

    // Builds the 72 voices. Without clips the voices stay silent (one error
    // line), so that lessons still run.
    void awake() override;
    // The fade of released notes.
    void update() override;

    void onButtonPress(Pitch note, float velocity);
    void onButtonUnPress(Pitch note);
    // Restarts the note's voice at the velocity (0 means full volume); the
    // lists stay as they are.
    void play(Pitch note, float velocity);
    bool isPressed(Pitch note) const;
    // The same by name: a name outside the note-name table throws
    // std::out_of_range naming it, before anything is listed or played.
    void onButtonPress(const std::string& note, float velocity);
    void onButtonUnPress(const std::string& note);
    void play(const std::string& note, float velocity);
    // False for a name outside the table.
    bool isPressed(const std::string& note) const;
    // Silences every listed note at once; the lists stay as they are.
    void stop();

    // The position in existingNoteIndexes of the value nearest to the target;
    // the earlier position wins a tie, and an empty list gives 0.
    static int getNearestNoteIndex(int targetNoteIndex, std::span<const int> existingNoteIndexes);
    // The playback rate that turns a sample recorded at one note index into
    // another: 2^(semitones / 12), in single precision.
    static float pitchRatio(int targetNoteIndex, int sampleNoteIndex);

private:
    static Pitch pitchOf(const std::string& note);
    Voice& voiceOf(Pitch note) const;
};

} // namespace ks

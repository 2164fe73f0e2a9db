#pragma once

#include "data/NoteData.h"
#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace ks {

// Plays a range of a piece's notes in time by raising a press callback when a
// note is due and a release callback when its duration has passed. One note at
// a time: the next note is pressed only after the previous one's release.
class PianoPlayer : public Component {
public:
    using PressCallback = std::function<void(const std::string& note, float velocity)>;
    using UnPressCallback = std::function<void(const std::string& note)>;
    using EndCallback = std::function<void()>;

    // The caller's list, shared and never changed; it must outlive a playback.
    const std::vector<NoteData>* notes = nullptr;
    // The note in progress; the end position after a complete playback.
    int currentNote = 0;
    PressCallback onButtonPress;
    UnPressCallback onButtonUnPress;
    // Playing speed, for practice: note times and lengths are divided by it.
    // Read when a playback starts; 1 plays the piece as written.
    double speed = 1.0;

    void setMusic(const std::vector<NoteData>& data) { notes = &data; }
    void setOnButtonPress(PressCallback callback) { onButtonPress = std::move(callback); }
    void setOnButtonUnPress(UnPressCallback callback) { onButtonUnPress = std::move(callback); }

    // The playback of positions startNote (included) to endNote (excluded;
    // -1 for the end of the list). Does nothing until it is run.
    Routine playMusic(int endNote, int startNote, EndCallback callback);
    // Runs playMusic on this player: the first press (or, for an empty range,
    // the end callback) comes before this returns.
    void play(int endNote, int startNote, EndCallback endCallback);
    // Ends every playback at once, without release or end callbacks.
    void stop();
    int getNoteCount() const;

private:
    const std::vector<NoteData>& music() const;
    double clock() const;
};

} // namespace ks

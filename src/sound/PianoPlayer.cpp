/*
 * Plays a borrowed note list as a coroutine timed by the engine's real-time clock. play hosts
 * playMusic as a routine, which waits until a note is due, raises the press, waits out the
 * duration and raises the release. The position lives in currentNote, which the loop reads back
 * for its next step.
 */
#include "sound/PianoPlayer.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace ks {

Routine PianoPlayer::playMusic(int endNote, int startNote, EndCallback callback) {
    Log::info("startNote=", startNote, "  endNote=", endNote);
    const std::vector<NoteData>& list = music();
    const int count = static_cast<int>(list.size());
    if (endNote == -1) {
        endNote = count;
    }
    if (startNote < 0 || startNote >= count) {
        co_return;
    }
    // Anything but a positive speed would stop the piece or run it backwards.
    const double stretch = speed > 0.0 ? 1.0 / speed : 1.0;
    // Dates the start back so that the first note is due at once: for a note at time 4 and speed
    // 2, the start lies 2 seconds before now.
    const double startTime = clock() - list[startNote].time * stretch;
    if (endNote - startNote < 1) {
        // Only logged: the loop then meets its end test on the first pass and still calls the end
        // callback.
        Log::error("PianoPlayer.play invalid start and end notes ", startNote, "-", endNote);
    }
    // The next position comes from currentNote, not from i, so a write to that field during a wait
    // moves the playback.
    for (int i = startNote;; i = currentNote + 1) {
        currentNote = i;
        if (i >= endNote) {
            if (callback) {
                callback();
            }
            co_return;
        }
        // An end beyond the list (or a list that shrank) ends without the end callback.
        if (i < 0 || i >= static_cast<int>(list.size())) {
            co_return;
        }
        const NoteData note = list[i];
        // Measuring from the fixed start keeps small delays from adding up; a note that is already
        // late is pressed without a wait.
        if (const double playing = clock() - startTime; note.time * stretch > playing) {
            co_await seconds(note.time * stretch - playing);
        }
        if (!note.name.empty() && onButtonPress) {
            onButtonPress(note.name, note.velocity);
        }
        co_await seconds(note.duration * stretch);
        if (!note.name.empty() && onButtonUnPress) {
            onButtonUnPress(note.name);
        }
    }
}

void PianoPlayer::play(int endNote, int startNote, EndCallback endCallback) {
    startRoutine(playMusic(endNote, startNote, std::move(endCallback)));
}

void PianoPlayer::stop() {
    stopAllRoutines();
}

int PianoPlayer::getNoteCount() const {
    return static_cast<int>(music().size());
}

const std::vector<NoteData>& PianoPlayer::music() const {
    // Static, so that the returned reference stays valid when no music is set.
    static const std::vector<NoteData> none;
    return notes ? *notes : none;
}

double PianoPlayer::clock() const {
    return engine().time().realtimeSinceStartup();
}

} // namespace ks

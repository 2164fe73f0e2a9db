/*
 * Passes a lesson's events to the tally and copies its counts into one row at each part's end.
 * Before begin, presses and parts are ignored. The row keeps the id its first write gave it, so
 * later writes update it.
 */
#include "journal/SessionRecorder.h"

#include "journal/PracticeJournal.h"

namespace ks {

void SessionRecorder::begin(std::string pieceId, std::string title, int progress, int pieceNotes,
                            double wallNow, double clockNow) {
    tally_.begin(progress, clockNow);
    // Also sets the id back to 0, so the new lesson gets its own row.
    row_ = {};
    row_.pieceId = std::move(pieceId);
    row_.title = std::move(title);
    row_.start = wallNow;
    row_.end = wallNow;
    row_.progressBefore = progress;
    row_.progressAfter = progress;
    row_.pieceNotes = pieceNotes;
    started_ = true;
}

void SessionRecorder::press(bool right) {
    if (started_) {
        tally_.press(right);
    }
}

// A session with no part played is never written: it holds no practice.
void SessionRecorder::partPlayed(int progress, double clockNow) {
    if (!started_) {
        return;
    }
    tally_.partPlayed(progress, clockNow);
    const SessionCounts& counts = tally_.counts();
    // Uses the lesson clock's elapsed time, so a calendar change midway does not alter the length.
    row_.end = row_.start + counts.seconds;
    row_.partsPlayed = counts.partsPlayed;
    row_.presses = counts.presses;
    row_.wrongPresses = counts.wrongPresses;
    row_.progressAfter = counts.progressAfter;
    journal_.record(row_);
}

} // namespace ks

#pragma once

#include "journal/JournalSession.h"
#include "journal/SessionTally.h"

#include <string>

namespace ks {

class PracticeJournal;

// Keeps one lesson's session in the journal: counted by its tally, written
// once per part played, so that a kill loses only the part under way.
class SessionRecorder {
public:
    // The journal outlives the recorder.
    explicit SessionRecorder(PracticeJournal& journal) : journal_(journal) {}

    // A lesson at its start: wallNow is the calendar's time (seconds since
    // 1970), clockNow that of the clock the lesson's time is measured by.
    void begin(std::string pieceId, std::string title, int progress, int pieceNotes, double wallNow,
               double clockNow);
    void press(bool right);
    void partPlayed(int progress, double clockNow);

    bool started() const { return started_; }
    const SessionTally& tally() const { return tally_; }

private:
    PracticeJournal& journal_;
    SessionTally tally_;
    JournalSession row_;
    bool started_ = false;
};

} // namespace ks

#pragma once

#include <string>

namespace ks {

// What one session at a piece came to, counted as the learner plays.
struct SessionCounts {
    int partsPlayed = 0;
    // Every judged press, and those of a wrong key.
    int presses = 0;
    int wrongPresses = 0;
    // Notes pressed right, and those of them with no wrong press before.
    int notesPlayed = 0;
    int rightFirstTime = 0;
    // From the session's start to its last part played.
    double seconds = 0.0;
    int progressBefore = 0;
    int progressAfter = 0;
};

// The one place where a session is counted: the journal writes what it
// holds and the done card tells it.
class SessionTally {
public:
    // At the lesson's start, with the stored progress; now in seconds on any clock.
    void begin(int progress, double now);
    // A press the lesson judged: the expected key or another.
    void press(bool right);
    // A part played through to its end, with the progress it led to.
    void partPlayed(int progress, double now);

    const SessionCounts& counts() const { return counts_; }
    // The share of notes right the first time, 0 to 1; 0 with none played.
    double rightFirstTimeShare() const;
    // "3 min 20 s practiced, 42 notes played, 88 % right the first time".
    std::string summary() const;

private:
    SessionCounts counts_;
    double startedAt_ = 0.0;
    // A wrong press since the expected note was last played.
    bool missedExpected_ = false;
};

} // namespace ks

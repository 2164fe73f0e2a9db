#pragma once

#include "journal/JournalSession.h"

#include <array>
#include <string>
#include <vector>

namespace ks {

// One piece's sessions, as the progress screen shows them.
struct PieceProgress {
    std::string pieceId;
    std::string title;
    // As its latest session left it.
    bool learned = false;
    // Each session's share of right presses, oldest first (sessions without
    // presses left out).
    std::vector<double> accuracies;
};

// What the journal says about the learner's practice, as of one moment: the
// minutes of each of the last four weeks' days, the streak of days, and the
// pieces. Days are the calendar days of the local time zone.
struct PracticeSummary {
    static constexpr int dayCount = 28;

    // Minutes practiced per day; the last is today. A session counts on the
    // day it started.
    std::array<double, dayCount> minutes{};
    // Days in a row with practice, up to today; a streak still holds on a
    // day without practice so far.
    int streak = 0;
    int learned = 0;
    int underWay = 0;
    // The most recently practised first.
    std::vector<PieceProgress> pieces;

    // now: seconds since 1970, as the sessions' times.
    static PracticeSummary of(const std::vector<JournalSession>& sessions, double now);
    // The local calendar day of a time, counted from 1970-01-01.
    static int dayOf(double secondsSince1970);
};

} // namespace ks

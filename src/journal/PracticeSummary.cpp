/*
 * Folds the journal's rows into minutes, streak and pieces in a single pass, then sorts the
 * pieces. The rows must come oldest first, since each one overwrites its piece's title and learned
 * state. Days are plain integers, so the distance between two is a subtraction.
 */
#include "journal/PracticeSummary.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <set>

namespace ks {

// The local date is counted as a calendar date, not as elapsed seconds, so neighbouring days
// differ by exactly 1 even when a clock change makes one 23 hours long.
int PracticeSummary::dayOf(double secondsSince1970) {
    const auto seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    const std::chrono::year_month_day date{std::chrono::year(local.tm_year + 1900),
                                           std::chrono::month(local.tm_mon + 1),
                                           std::chrono::day(local.tm_mday)};
    return std::chrono::sys_days(date).time_since_epoch().count();
}

namespace {

// With days 8 and 9 and today 10, counting starts at 9 and gives 2; with day 8 alone it gives 0.
int streakUpTo(const std::set<int>& days, int today) {
    int day = days.contains(today) ? today : today - 1;
    int streak = 0;
    while (days.contains(day)) {
        ++streak;
        --day;
    }
    return streak;
}

} // namespace

PracticeSummary PracticeSummary::of(const std::vector<JournalSession>& sessions, double now) {
    PracticeSummary summary;
    const int today = dayOf(now);
    std::set<int> practised;
    // By piece: its place in the list, and when it was last practised.
    std::map<std::string, std::size_t> places;
    std::vector<double> lastEnds;
    for (const JournalSession& session : sessions) {
        const int day = dayOf(session.start);
        practised.insert(day);
        const int back = today - day;
        // Today lands at index 27, and 27 days back at 0. Older or future sessions add no minutes
        // but still count for the streak's days and the pieces.
        if (back >= 0 && back < dayCount) {
            summary.minutes[static_cast<std::size_t>(dayCount - 1 - back)] +=
                std::max(0.0, session.end - session.start) / 60.0;
        }
        // For a known piece, place points at its existing entry. lastEnds grows together with
        // pieces, so one index serves both.
        auto [place, added] = places.try_emplace(session.pieceId, summary.pieces.size());
        if (added) {
            summary.pieces.push_back({session.pieceId, session.title, false, {}});
            lastEnds.push_back(session.end);
        }
        PieceProgress& piece = summary.pieces[place->second];
        piece.title = session.title;
        piece.learned = session.learned();
        if (session.presses > 0) {
            piece.accuracies.push_back(session.accuracy());
        }
        lastEnds[place->second] = std::max(lastEnds[place->second], session.end);
    }
    summary.streak = streakUpTo(practised, today);
    // Indexes are sorted instead of the pieces, as moving those would part them from their
    // lastEnds.
    std::vector<std::size_t> order(summary.pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lastEnds[a] > lastEnds[b]; });
    std::vector<PieceProgress> sorted;
    for (std::size_t i : order) {
        (summary.pieces[i].learned ? summary.learned : summary.underWay) += 1;
        sorted.push_back(std::move(summary.pieces[i]));
    }
    summary.pieces = std::move(sorted);
    return summary;
}

} // namespace ks

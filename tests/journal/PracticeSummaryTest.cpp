/*
 * Builds made-up journal sessions on fixed local days and checks what PracticeSummary::of derives
 * from them: minutes per day, accuracy and learned state per piece, and the streak of days in a
 * row. Each session comes from sitting(), which sets its times through noonDaysBefore(), and the
 * same fixed now is passed to the summary, so the results do not depend on the day the tests run.
 */
#include "journal/PracticeSummary.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace ks {
namespace {

// Noon of the local day that many days before a fixed day, so that no
// session lies near a midnight.
double noonDaysBefore(int days) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 5;
    // May be zero or negative: 40 days before gives -20, which mktime carries back into earlier
    // months.
    local.tm_mday = 20 - days;
    local.tm_hour = 12;
    // -1 lets mktime decide whether daylight saving applies; a fixed value could move noon by an
    // hour.
    local.tm_isdst = -1;
    return static_cast<double>(std::mktime(&local));
}

const double now = noonDaysBefore(0) + 3600.0;

JournalSession sitting(const std::string& piece, int daysBefore, double minutes, int presses,
                       int wrong, int progressAfter) {
    JournalSession row;
    row.pieceId = piece;
    row.title = "Title of " + piece;
    row.start = noonDaysBefore(daysBefore);
    row.end = row.start + minutes * 60.0;
    row.presses = presses;
    row.wrongPresses = wrong;
    row.progressAfter = progressAfter;
    row.pieceNotes = 10;
    return row;
}

TEST(PracticeSummaryTest, AddsMinutesByDayAndFollowsEachPiece) {
    // A session's chart index is 27 minus its days before: 27 days gives 0, and the two sittings 2
    // days before share index 25, 5 + 3 = 8 minutes.
    const std::vector<JournalSession> sessions = {
        sitting("ode", 40, 30.0, 10, 0, 5), // before the four weeks
        sitting("ode", 27, 12.0, 20, 5, 6), // the chart's first day
        sitting("buns", 2, 5.0, 10, 1, 11), // learned
        sitting("ode", 2, 3.0, 0, 0, 6),    // no presses: no accuracy
        sitting("ode", 0, 7.5, 40, 10, 8),
    };
    const PracticeSummary summary = PracticeSummary::of(sessions, now);
    EXPECT_DOUBLE_EQ(summary.minutes[0], 12.0);
    EXPECT_DOUBLE_EQ(summary.minutes[25], 8.0);
    EXPECT_DOUBLE_EQ(summary.minutes[27], 7.5);
    double total = 0.0;
    for (const double minutes : summary.minutes) {
        total += minutes;
    }
    // 12 + 8 + 7.5; the 30 minutes from 40 days before are in no day.
    EXPECT_DOUBLE_EQ(total, 27.5);
    EXPECT_EQ(summary.learned, 1);
    EXPECT_EQ(summary.underWay, 1);
    ASSERT_EQ(summary.pieces.size(), 2u);
    // Practised last first.
    EXPECT_EQ(summary.pieces[0].pieceId, "ode");
    EXPECT_FALSE(summary.pieces[0].learned);
    // Oldest first, and not limited to the chart's days: 10/10 from 40 days before, then 15/20 and
    // 30/40.
    EXPECT_EQ(summary.pieces[0].accuracies, (std::vector<double>{1.0, 0.75, 0.75}));
    EXPECT_EQ(summary.pieces[1].title, "Title of buns");
    EXPECT_TRUE(summary.pieces[1].learned);
    EXPECT_EQ(summary.pieces[1].accuracies, (std::vector<double>{0.9}));
}

struct Streak {
    std::vector<int> daysBefore;
    int streak;
};

class StreakTest : public ::testing::TestWithParam<Streak> {};

TEST_P(StreakTest, CountsDaysInARowUpToToday) {
    std::vector<JournalSession> sessions;
    for (const int day : GetParam().daysBefore) {
        sessions.push_back(sitting("ode", day, 1.0, 1, 0, 2));
    }
    EXPECT_EQ(PracticeSummary::of(sessions, now).streak, GetParam().streak);
}

INSTANTIATE_TEST_SUITE_P(Days, StreakTest,
                         ::testing::Values(Streak{{}, 0}, Streak{{0}, 1},
                                           Streak{{3, 2, 1, 0, 0}, 4},
                                           // Nothing yet today: yesterday's streak still holds.
                                           Streak{{2, 1}, 2},
                                           // A day missed ends it.
                                           Streak{{5, 4, 2}, 0}, Streak{{4, 3, 1, 0}, 2}));

} // namespace
} // namespace ks

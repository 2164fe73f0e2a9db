#include "journal/SessionTally.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

struct Presses {
    // 'r' a right press, 'w' a wrong one, '|' the end of a part.
    const char* played;
    int presses;
    int wrong;
    int rightFirstTime;
    int parts;
    double seconds;
    const char* summary;
};

// Parts end 30 s apart from a start at 100 s.
const Presses cases[] = {
    {"rrr|", 3, 0, 3, 1, 30.0, "30 s practiced, 3 notes played, 100 % right the first time"},
    // Two misses before one note: that note only is not right the first time.
    {"wwrr|rr|", 6, 2, 3, 2, 60.0, "1 min practiced, 4 notes played, 75 % right the first time"},
    {"rw|r|wr|", 5, 2, 1, 3, 90.0,
     "1 min 30 s practiced, 3 notes played, 33 % right the first time"},
    // A wrong press after the part's last note counts against the next note.
    {"r|", 1, 0, 1, 1, 30.0, "30 s practiced, 1 note played, 100 % right the first time"},
    {"w|", 1, 1, 0, 1, 30.0, "30 s practiced, 0 notes played, 0 % right the first time"},
};

class SessionTallyTest : public ::testing::TestWithParam<Presses> {};

TEST_P(SessionTallyTest, CountsPressesPartsAndTime) {
    const Presses& c = GetParam();
    SessionTally tally;
    tally.begin(4, 100.0);
    double now = 100.0;
    int progress = 4;
    for (const char* p = c.played; *p; ++p) {
        if (*p == '|') {
            now += 30.0;
            tally.partPlayed(++progress, now);
        } else {
            tally.press(*p == 'r');
        }
    }
    const SessionCounts& counts = tally.counts();
    EXPECT_EQ(counts.presses, c.presses);
    EXPECT_EQ(counts.wrongPresses, c.wrong);
    EXPECT_EQ(counts.rightFirstTime, c.rightFirstTime);
    EXPECT_EQ(counts.partsPlayed, c.parts);
    EXPECT_DOUBLE_EQ(counts.seconds, c.seconds);
    EXPECT_EQ(counts.progressBefore, 4);
    EXPECT_EQ(counts.progressAfter, 4 + c.parts);
    EXPECT_EQ(tally.summary(), c.summary);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionTallyTest, ::testing::ValuesIn(cases));

TEST(SessionTallyRestartTest, BeginStartsAnewSession) {
    SessionTally tally;
    tally.begin(1, 0.0);
    tally.press(false);
    tally.partPlayed(2, 10.0);
    tally.begin(2, 50.0);
    tally.press(true);
    tally.partPlayed(3, 55.0);
    EXPECT_EQ(tally.counts().presses, 1);
    EXPECT_EQ(tally.counts().rightFirstTime, 1);
    EXPECT_EQ(tally.counts().progressBefore, 2);
    EXPECT_DOUBLE_EQ(tally.counts().seconds, 5.0);
}

} // namespace
} // namespace ks

/*
 * Fills a practice journal with sessions, opens the Progress screen on it, and reads the chart,
 * the totals and the piece rows back through object paths. The journal lies at the path that
 * LessonJournal gives for the engine's data directory, which is how the screen comes to see the
 * test's sessions. Sessions are recorded before open is called.
 */
#include "app/AppScreens.h"
#include "app/ObjectPath.h"
#include "app/screens/LessonJournal.h"
#include "journal/PracticeJournal.h"
#include "journal/WallClock.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

// The progress screen as the app builds it, over a journal the test writes.
class ProgressScreenTest : public ::testing::Test {
protected:
    ProgressScreenTest() : headless(1.0 / 60.0) {
        EventSystem::install(headless.engine());
        AppScreens::registerAll(headless.engine(), context);
    }

    // A session that many days ago, an hour before now, so that it lies on
    // that calendar day unless the test runs in the hour after midnight.
    void practise(const std::string& piece, int daysAgo, double minutes, int presses, int wrong,
                  bool learned) {
        JournalSession row;
        row.pieceId = piece;
        row.title = "Composer  " + piece;
        row.start = now - daysAgo * 86400.0;
        row.end = row.start + minutes * 60.0;
        row.partsPlayed = 4;
        row.presses = presses;
        row.wrongPresses = wrong;
        row.pieceNotes = 20;
        // With 20 notes in the piece, a progress of 21 is past the last note and counts as
        // learned, while 10 is halfway.
        row.progressAfter = learned ? 21 : 10;
        journal.record(row);
    }

    void open() {
        headless.engine().loadScreen("Progress");
        headless.frames(2);
    }

    Object& named(const std::string& path) {
        Object* found = ObjectPath::resolve(headless.engine().root(), path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    std::string textOf(const std::string& path) { return named(path).getComponent<Text>()->text; }
    float heightOf(const std::string& path) { return Layout::screenRect(named(path)).height; }

    test::HeadlessEngine headless;
    ScreenContext context;
    // Needs headless for its path, so it has to stay declared after it.
    PracticeJournal journal{LessonJournal::pathIn(headless.dataDirectory())};
    // An hour back, so that the short sessions starting from it also end before the real time.
    const double now = secondsSince1970() - 3600.0;
};

// Yesterday has two sessions, 12.5 and 0.5 minutes, which add up to the 13 checked below. The
// second has no presses, so it adds time but no accuracy.
TEST_F(ProgressScreenTest, ChartsTheMinutesOfEachDayAndFollowsEachPiece) {
    practise("ode", 20, 6.0, 50, 10, false);
    practise("ode", 2, 4.0, 40, 4, false);
    practise("buns", 1, 12.5, 30, 3, true);
    practise("ode", 1, 0.5, 0, 0, false);
    practise("ode", 0, 3.0, 20, 1, false);
    open();

    // The longest day, 13 minutes, rounded up to the scale's top of 15.
    EXPECT_EQ(textOf("chart/chartScale"), "15 min");
    const float top = heightOf("chart/bars");
    ASSERT_GT(top, 50.0f);
    // The bars run from day0 to day27, which is today, so a session n days ago belongs to day 27 -
    // n: the one 20 days ago is in day7. Heights are shares of the 15 minute scale.
    EXPECT_NEAR(heightOf("bars/day27"), top * 3.0f / 15.0f, 1.0f);
    EXPECT_NEAR(heightOf("bars/day26"), top * 13.0f / 15.0f, 1.0f);
    EXPECT_NEAR(heightOf("bars/day25"), top * 4.0f / 15.0f, 1.0f);
    EXPECT_NEAR(heightOf("bars/day7"), top * 6.0f / 15.0f, 1.0f);
    EXPECT_EQ(heightOf("bars/day24"), 0.0f);
    EXPECT_EQ(textOf("chart/chartEnd"), "Today");

    // Today, yesterday and the day before have practice and the third day back has none, so the
    // streak stops at 3.
    EXPECT_EQ(textOf("streak/value"), "3");
    EXPECT_EQ(textOf("streak/caption"), "days in a row");
    EXPECT_EQ(textOf("learned/value"), "1");
    EXPECT_EQ(textOf("underWay/value"), "1");
    // 3 + 13 + 4 is 19.5 minutes, shown as 20; the 6 minutes of 20 days ago are left out.
    EXPECT_EQ(textOf("thisWeek/value"), "20 min");

    // Practised last first; each session with presses is a dot, higher for
    // a better one.
    EXPECT_EQ(textOf("pieceRow/nameText"), "Composer  ode");
    // The rate is that of the latest session, 19 of 20 presses; over all sessions it would be
    // about 86 %.
    EXPECT_EQ(textOf("pieceRow/stateText"), "Under way, 95 % right");
    EXPECT_EQ(textOf("pieceRow[1]/nameText"), "Composer  buns");
    EXPECT_EQ(textOf("pieceRow[1]/stateText"), "Learned, 90 % right");
    Object& line = named("pieceRow/accuracyLine");
    // Four sessions were recorded for this piece, but the one without presses has no rate and gets
    // no dot.
    ASSERT_EQ(line.children().size(), 3u);
    // Screen y grows downwards, so a better session has the smaller value.
    const auto dotY = [&](std::size_t i) {
        return Layout::screenRect(*line.children()[i]).centre().y;
    };
    // 80 %, 90 %, 95 %: each one higher on the screen than the one before.
    EXPECT_GT(dotY(0), dotY(1));
    EXPECT_GT(dotY(1), dotY(2));
    EXPECT_FALSE(named("pieces/emptyText").activeSelf());
}

TEST_F(ProgressScreenTest, AnEmptyJournalSaysSoAndEscapeLeadsBack) {
    open();
    EXPECT_TRUE(named("pieces/emptyText").activeSelf());
    EXPECT_EQ(textOf("streak/value"), "0");
    // Even without practice the scale keeps a top of 5 minutes, so bar heights are never divided
    // by zero minutes.
    EXPECT_EQ(textOf("chart/chartScale"), "5 min");
    for (int day = 0; day < 28; ++day) {
        EXPECT_EQ(heightOf("bars/day" + std::to_string(day)), 0.0f) << day;
    }
    // Press and release each get a frame of their own, as with a real key.
    for (const bool down : {true, false}) {
        headless.engine().input().queueKey("escape", down);
        headless.frames(1);
    }
    headless.frames(1);
    EXPECT_NE(headless.engine().root().find("serverMusicManager"), nullptr);
}

} // namespace
} // namespace ks

/*
 * Checks the texts DailyReminder builds for a piece that is still being learnt or already done,
 * and the routine that requests authorization. The text cases run as a parameterized suite, each
 * pairing a musicName and isDone with the line expected for them. The result is read back through
 * lastReminder(), which tests false until replaceNotifications has been called.
 */
#include "widgets/DailyReminder.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

struct TextsCase {
    std::string musicName;
    bool isDone;
    std::string pieceLine;
};

class DailyReminderTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(DailyReminderTexts, BuildsThePieceLineTheFixedLineAndAnEmptyText) {
    // The texts must not depend on the platform flag, so one expected line serves both runs.
    for (bool isIOS : {false, true}) {
        DailyReminder reminder(isIOS);
        reminder.replaceNotifications(GetParam().musicName, GetParam().isDone);
        ASSERT_TRUE(reminder.lastReminder());
        EXPECT_EQ(*reminder.lastReminder(),
                  (DailyReminder::Texts{GetParam().pieceLine,
                                        "Repeating music helps you to remember it.", ""}));
    }
}

// An empty name leaves the prefix with its trailing space, as in "Repeat ".
INSTANTIATE_TEST_SUITE_P(
    Pieces, DailyReminderTexts,
    ::testing::Values(TextsCase{"Bach  Minuet", false, "Continue to learn Bach  Minuet"},
                      TextsCase{"Bach  Minuet", true, "Repeat Bach  Minuet"},
                      TextsCase{"", false, "Continue to learn "}, TextsCase{"", true, "Repeat "}));

TEST(DailyReminder, ALaterPieceReplacesTheReminder) {
    DailyReminder reminder(false);
    EXPECT_FALSE(reminder.lastReminder());
    reminder.replaceNotifications("Satie  Gymnopedie", false);
    reminder.replaceNotifications("Bach  Minuet", true);
    EXPECT_EQ(reminder.lastReminder()->pieceLine, "Repeat Bach  Minuet");
}

TEST(DailyReminder, RequestAuthorizationWaitsOneFrameAndEnds) {
    test::HeadlessEngine h;
    Component* host = nullptr;
    h.build([&](Object& root) { host = &root.createChild("host").addComponent<Component>(); });
    host->startRoutine(DailyReminder::RequestAuthorization());
    EXPECT_EQ(h.engine().routines().count(), 1u);
    h.frames(1);
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

} // namespace
} // namespace ks

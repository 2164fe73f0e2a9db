/*
 * Checks NotificationManager::instance, the static shared pointer to a DailyReminder that creating
 * the component fills in. A later component must replace it, and it must stay usable when the
 * screen and the engine that made it are gone. The pointer outlives a single test, so the fixture
 * resets it before and after each one.
 */
#include "widgets/NotificationManager.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace ks {
namespace {

class NotificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationManager::instance.reset(); }
    void TearDown() override { NotificationManager::instance.reset(); }

    static void buildWithManager(test::HeadlessEngine& h) {
        h.build([](Object& root) {
            root.createChild("notifications").addComponent<NotificationManager>();
        });
    }
};

TEST_F(NotificationManagerTest, WithoutAComponentThereIsNoInstanceToCall) {
    test::HeadlessEngine h;
    h.build([](Object& root) { root.createChild("game"); });
    EXPECT_EQ(NotificationManager::instance, nullptr);
}

TEST_F(NotificationManagerTest, TheMostRecentlyCreatedComponentWins) {
    test::HeadlessEngine h;
    buildWithManager(h);
    // Holding this copy keeps the first reminder alive, so the second cannot land at the same
    // address and compare equal by chance.
    const std::shared_ptr<DailyReminder> first = NotificationManager::instance;
    ASSERT_NE(first, nullptr);
    buildWithManager(h);
    EXPECT_NE(NotificationManager::instance, first);
    EXPECT_NE(NotificationManager::instance, nullptr);
}

TEST_F(NotificationManagerTest, StaysUsableAfterItsScreenAndEngineAreGone) {
    {
        test::HeadlessEngine h;
        h.engine().platform().isIOS = true;
        buildWithManager(h);
        // Changed after the component was built, so isIphone() can only return true from a value
        // kept since then.
        h.engine().platform().isIOS = false;
        h.build([](Object& root) { root.createChild("game"); });
    }
    ASSERT_NE(NotificationManager::instance, nullptr);
    EXPECT_TRUE(NotificationManager::instance->isIphone()) << "the platform as it was at creation";
    NotificationManager::instance->replaceNotifications("Bach  Minuet", false);
    EXPECT_EQ(NotificationManager::instance->lastReminder()->pieceLine,
              "Continue to learn Bach  Minuet");
}

} // namespace
} // namespace ks

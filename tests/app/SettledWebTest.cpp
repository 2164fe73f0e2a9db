/*
 * Checks that a single poll of SettledWeb finishes the requests still held, whatever delay their
 * scripted answers have, here 40 and 2.
 */
#include "app/SettledWeb.h"
#include "library/ScriptedWeb.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(SettledWebTest, OnePollFinishesEveryRequestUnderWay) {
    auto scripted = std::make_shared<test::ScriptedWeb>();
    scripted->answer("http://a/slow", {200, "slow", 40});
    scripted->answer("http://a/quick", {200, "quick", 2});
    SettledWeb web(scripted);
    const auto slow = web.get("http://a/slow");
    auto quick = web.get("http://a/quick");
    EXPECT_FALSE(slow->isDone());
    web.poll();
    EXPECT_TRUE(slow->isDone());
    EXPECT_TRUE(quick->isDone());
    EXPECT_EQ(slow->response().text(), "slow");

    // A request given up is not waited for.
    scripted->answer("http://a/never", {200, "", 1'000'000'000});
    { const auto dropped = web.get("http://a/never"); }
    // The handle to the endless request is already gone, so the next poll has only this quick one
    // to finish.
    const auto next = web.get("http://a/quick");
    web.poll();
    EXPECT_TRUE(next->isDone());
}

} // namespace
} // namespace ks

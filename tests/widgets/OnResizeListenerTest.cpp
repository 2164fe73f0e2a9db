/*
 * Checks that OnResizeListener::callAll runs the callbacks in list order and logs the message of
 * one that throws without skipping those after it. The list is static, so the test empties it at
 * both ends to stay independent of other tests.
 */
#include "widgets/OnResizeListener.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

TEST(OnResizeListener, CallAllRunsEveryCallbackInListOrderPastAFailingOne) {
    OnResizeListener::onResize.clear();
    LogCapture log;
    std::vector<std::string> calls;
    OnResizeListener::onResize.push_back([&] { calls.push_back("first"); });
    OnResizeListener::onResize.push_back([] { throw std::runtime_error("panel is gone"); });
    OnResizeListener::onResize.push_back([&] { calls.push_back("third"); });

    OnResizeListener::callAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"panel is gone"}));
    OnResizeListener::onResize.clear();
}

} // namespace
} // namespace ks

/*
 * Clicks a Button directly, without pointer events, and records which actions ran. It shows that
 * design actions and code actions are kept apart, and that one action's failure or rebinding does
 * not disturb the rest of the click.
 */
#include "platform/ui/Button.h"

#include "platform/Log.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace ks {
namespace {

using ::testing::ElementsAre;

TEST(Button, DesignActionsStayWhenCodeRebindsItsActions) {
    test::HeadlessEngine headless;
    Button* button = nullptr;
    std::vector<std::string> calls;
    headless.build([&](Object& root) {
        button = &root.createChild("toMenu").addComponent<Button>();
        button->addDesignAction([&] { calls.push_back("design"); });
    });
    button->addAction([&] { calls.push_back("code 1"); });
    button->addAction([&] { calls.push_back("code 2"); });
    button->click();
    EXPECT_THAT(calls, ElementsAre("design", "code 1", "code 2"));

    calls.clear();
    // Drops "code 1" and "code 2" only; the design action stays and still runs first.
    button->removeAllCodeActions();
    button->addAction([&] { calls.push_back("code 3"); });
    button->click();
    EXPECT_THAT(calls, ElementsAre("design", "code 3"));
}

TEST(Button, AnActionMayRebindTheButtonOrFailWithoutStoppingTheOthers) {
    test::HeadlessEngine headless;
    Button* button = nullptr;
    std::vector<std::string> calls;
    headless.build([&](Object& root) { button = &root.createChild("b").addComponent<Button>(); });
    button->addDesignAction([] { throw std::runtime_error("broken action"); });
    button->addAction([&] {
        calls.push_back("first");
        // The action removes itself while it is running. Its replacement must wait for the next
        // click, so the first click records only "first".
        button->removeAllCodeActions();
        button->addAction([&] { calls.push_back("rebound"); });
    });
    LogCapture log;
    button->click();
    button->click();
    EXPECT_THAT(calls, ElementsAre("first", "rebound"));
    // The design action survives the removal and throws on both clicks, one logged error each.
    EXPECT_EQ(log.errors().size(), 2u);
}

} // namespace
} // namespace ks

/*
 * Checks that MainTest::loadScene switches the engine to the screen registered under the given
 * name, judged one frame later by the screen's name and an object its builder creates.
 */
#include "widgets/MainTest.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(MainTest, LoadSceneLoadsTheNamedScreen) {
    test::HeadlessEngine h;
    h.engine().registerScreen("Game", [](Object& root) { root.createChild("uiPiano"); });
    MainTest* mainTest = nullptr;
    h.build([&](Object& root) { mainTest = &root.createChild("menu").addComponent<MainTest>(); });

    mainTest->loadScene("Game");
    h.frames(1);
    EXPECT_EQ(h.engine().screenName(), "Game");
    EXPECT_NE(h.engine().root().find("uiPiano"), nullptr);
}

} // namespace
} // namespace ks

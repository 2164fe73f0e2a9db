#include "app/AppSession.h"

#include "app/ObjectPath.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Layout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// The window app has no script to drive it: this is its set-up, as the
// headless app shares it, taking a tap from the home screen into a lesson.
TEST(AppSession, ItsScreensAreRegisteredAndTakePointerInput) {
    test::TempDir data;
    AppOptions options;
    options.dataDirectory = data.path();
    AppSession session(options, std::make_unique<FixedStepTime>());
    Engine& engine = session.engine();
    engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
    session.registerScreens();
    engine.loadScreen("ServerMusic");
    engine.step();
    ASSERT_EQ(engine.screenName(), "ServerMusic");

    Object* open = ObjectPath::resolve(engine.root(), "openButton[0]");
    ASSERT_NE(open, nullptr);
    for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
        PointerEvent event;
        event.phase = phase;
        event.position = Layout::screenRect(*open).centre();
        engine.input().queuePointer(event);
        engine.step();
    }
    EXPECT_EQ(engine.screenName(), "Game");
}

} // namespace
} // namespace ks

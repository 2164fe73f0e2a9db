#pragma once

#include "app/AppScreens.h"
#include "app/screens/ScreenContext.h"
#include "library/LibraryScene.h"
#include "platform/Engine.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/EventSystem.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace ks::test {

// The library screen as the app builds it, over the scripted catalogue with
// its two stored pieces.
class LibraryScreenFixture : public ::testing::Test {
protected:
    LibraryScreenFixture() : headless(1.0 / 60.0) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        engine.setWeb(library.web);
        EventSystem::install(engine);
        context.deployment.catalogueUrl = LibraryFixture::base;
        // As a headless run: what a worker reads lands on the next frame.
        engine.setSettlesWork(true);
        AppScreens::registerAll(engine, context);
        engine.loadScreen("ServerMusic");
        headless.frames(3);
    }

    HeadlessEngine headless;
    LibraryFixture library{headless.dataDirectory()};
    ScreenContext context;
};

} // namespace ks::test

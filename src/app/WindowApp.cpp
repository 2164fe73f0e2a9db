#include "app/WindowApp.h"

#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/AppSession.h"
#include "app/SoundOutput.h"
#include "listen/Microphone.h"
#include "listen/SoundingNotes.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/SystemTime.h"
#include "platform/midi/RtMidiInput.h"
#include "platform/openal/OpenAlCapture.h"
#include "platform/sdl/SdlWindow.h"
#include "widgets/OnResizeListener.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace ks {

namespace {

// With nothing to do the loop sleeps until an event or the next routine's
// time; at least once a second a frame looks at the sound card (it rests
// when silent) and for MIDI keyboards plugged in.
double secondsToSleep(Engine& engine) {
    constexpr double longestSleep = 1.0;
    const std::optional<double> due = engine.nextWakeTime();
    const double untilDue = due ? *due - engine.time().realtimeSinceStartup() : longestSleep;
    return std::clamp(untilDue, 0.0, longestSleep);
}

} // namespace

int WindowApp::run() {
    AppSession session(options_, std::make_unique<SystemTime>());
    Engine& engine = session.engine();
    // The desktop window can be resized: it is the development preview, in
    // which the sizers re-apply their percentages.
    engine.platform().isDevelopmentPreview = true;
    SdlWindow window(engine,
                     {"keysprout", options_.width, options_.height, AppPaths::assetsDirectory()});
    window.setIcon(Files::join(AppPaths::assetsDirectory(), "icons/keysprout-256.png"));
    if (options_.dpiGiven) {
        window.setDpi(options_.dpi);
    }
    if (options_.fullscreen) {
        window.setFullscreen(true);
    }
    window.setResizeCallback([](int, int) { OnResizeListener::callAll(); });
    engine.setRenderer(&window);
    engine.setAudio(SoundOutput::soundCardOrSilence(engine.time()));
    auto midi = std::make_shared<RtMidiInput>();
    midi->setWakeUp(&SdlWindow::wakeUp);
    engine.setMidi(midi);
    session.setMicrophone({std::make_shared<OpenAlCapture>(), &SoundingNotes::install(engine)});

    session.registerScreens();
    AppScreens::openFirst(engine, options_);
    // Vsync paces the frames where the display has it; elsewhere (a virtual
    // display) the loop must not spin, so frames never come faster than 60 a second.
    const auto framePeriod = std::chrono::microseconds(1'000'000 / 60);
    auto nextFrame = std::chrono::steady_clock::now();
    while (!window.quitRequested()) {
        window.pumpEvents();
        engine.step();
        if (engine.hasWorkNextFrame()) {
            nextFrame =
                std::max(nextFrame + framePeriod, std::chrono::steady_clock::now() - framePeriod);
            std::this_thread::sleep_until(nextFrame);
        } else {
            window.waitForEvent(secondsToSleep(engine));
            // The frame after a sleep comes at once: it may draw what a
            // routine that woke has changed.
            nextFrame = std::chrono::steady_clock::now() - framePeriod;
        }
    }
    return 0;
}

} // namespace ks

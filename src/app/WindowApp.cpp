#include "app/WindowApp.h"

#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/AppSession.h"
#include "app/SoundOutput.h"
#include "listen/Microphone.h"
#include "listen/SoundingNotes.h"
#include "platform/Engine.h"
#include "platform/SystemTime.h"
#include "platform/midi/RtMidiInput.h"
#include "platform/openal/OpenAlCapture.h"
#include "platform/sdl/SdlWindow.h"
#include "widgets/OnResizeListener.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ks {

int WindowApp::run() {
    AppSession session(options_, std::make_unique<SystemTime>());
    Engine& engine = session.engine();
    // The desktop window can be resized: it is the development preview, in
    // which the sizers re-apply their percentages.
    engine.platform().isDevelopmentPreview = true;
    SdlWindow window(engine,
                     {"keysprout", options_.width, options_.height, AppPaths::assetsDirectory()});
    window.setResizeCallback([](int, int) { OnResizeListener::callAll(); });
    engine.setRenderer(&window);
    engine.setAudio(SoundOutput::soundCardOrSilence(engine.time()));
    engine.setMidi(std::make_shared<RtMidiInput>());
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
        nextFrame =
            std::max(nextFrame + framePeriod, std::chrono::steady_clock::now() - framePeriod);
        std::this_thread::sleep_until(nextFrame);
    }
    return 0;
}

} // namespace ks

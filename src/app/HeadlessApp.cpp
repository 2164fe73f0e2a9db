#include "app/HeadlessApp.h"

#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/AppSession.h"
#include "app/ScriptRunner.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TracingAudioDevice.h"
#include "platform/WavWriter.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/NullMidi.h"
#include "platform/openal/LoopbackAudioDevice.h"
#include "platform/openal/LoopbackClock.h"
#include "platform/sdl/SoftwareCanvas.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace ks {

namespace {

std::string voiceLine(bool play, const std::string& label, float volume, float pitch) {
    return play ? "play " + label + " " + logText(volume) + " " + logText(pitch) : "stop " + label;
}

} // namespace

int HeadlessApp::run() {
    std::ifstream script(*options_.script);
    if (!script) {
        std::cerr << "cannot read the script " << *options_.script << '\n';
        return 2;
    }
    AppSession session(options_, std::make_unique<FixedStepTime>(options_.frameStep));
    Engine& engine = session.engine();
    engine.screen() = {options_.width, options_.height, ScreenMetrics::dpiOrFallback(options_.dpi)};
    // Notes come from the script alone.
    auto midi = std::make_shared<NullMidi>();
    engine.setMidi(midi);
    SoftwareCanvas canvas(engine, options_.width, options_.height, AppPaths::assetsDirectory());

    ScriptRunner* runner = nullptr;
    LoopbackClock mix(engine, std::make_unique<LoopbackAudioDevice>(),
                      options_.recordPath ? LoopbackClock::Keep::Audio
                                          : LoopbackClock::Keep::Nothing);
    if (options_.traceVoices) {
        engine.wrapAudio([&runner](std::shared_ptr<AudioDevice> output) {
            return std::make_shared<TracingAudioDevice>(
                std::move(output),
                [&runner](bool play, const std::string& label, float volume, float pitch) {
                    runner->printStamped('V', voiceLine(play, label, volume, pitch));
                });
        });
    }

    const auto screenshot = [&](const std::string& path) {
        canvas.render(engine.makeDrawList());
        canvas.savePng(path);
    };
    ScriptRunner scriptRunner(engine, std::cout, {screenshot, midi.get()}, {options_.frameStep});
    runner = &scriptRunner;
    session.registerScreens();
    // As in the window, the file goes to My musics on the library, which is
    // open when the script begins.
    if (options_.importMidi) {
        AppScreens::openFirst(engine, options_);
        engine.step();
    }
    const int status = scriptRunner.run(script);
    if (options_.recordPath) {
        WavWriter::write(*options_.recordPath, mix.audio(), LoopbackAudioDevice::channels,
                         LoopbackAudioDevice::sampleRate, WavFormat::Pcm16);
    }
    return status;
}

} // namespace ks

#include "app/HeadlessApp.h"

#include "app/AppPaths.h"
#include "app/AppSession.h"
#include "app/ScriptRunner.h"
#include "listen/Microphone.h"
#include "listen/SoundingNotes.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TracingAudioDevice.h"
#include "platform/WavWriter.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/NullAudioInput.h"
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
    // The script's `mic` recordings reach it in frame time; the tracer,
    // wrapped around it, still reports a note it keeps silent.
    auto input = std::make_shared<NullAudioInput>();
    const FrameHooks::Handle feed =
        engine.addFrameStartHook([&] { input->advance(engine.time().deltaTime()); });
    session.setMicrophone(
        {input, &SoundingNotes::install(engine), MicrophoneListener::Pace::Frames});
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
    ScriptRunner scriptRunner(engine, std::cout, {screenshot, midi.get(), input.get()},
                              {options_.frameStep});
    runner = &scriptRunner;
    session.registerScreens();
    const int status = scriptRunner.run(script);
    if (options_.recordPath) {
        WavWriter::write(*options_.recordPath, mix.audio(), LoopbackAudioDevice::channels,
                         LoopbackAudioDevice::sampleRate, WavFormat::Pcm16);
    }
    return status;
}

} // namespace ks

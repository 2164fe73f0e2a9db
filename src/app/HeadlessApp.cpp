/*
 * Sets up a windowless session from the options, runs a script against it and returns the script's
 * status. Sound, notes and microphone each come from a stand-alone in-memory source or from a real
 * device, and one device among them is enough to pace the frames in real time. The setup order
 * matters: inputs and audio are in place before the screens are registered, and the script runner
 * exists before the first frame can start a voice.
 */
#include "app/HeadlessApp.h"

#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/AppSession.h"
#include "app/RealTimePacer.h"
#include "app/ScriptRunner.h"
#include "app/SoundOutput.h"
#include "listen/Microphone.h"
#include "listen/SoundingNotes.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TracingAudioDevice.h"
#include "platform/midi/RtMidiInput.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/NullAudioInput.h"
#include "platform/null/NullMidi.h"
#include "platform/openal/LoopbackAudioDevice.h"
#include "platform/openal/LoopbackClock.h"
#include "platform/openal/OpenAlCapture.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/sndfile/WavWriter.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace ks {

namespace {

// A start carries volume and pitch, a stop just the label.
std::string voiceLine(bool play, const std::string& label, float volume, float pitch) {
    return play ? "play " + label + " " + logText(volume) + " " + logText(pitch) : "stop " + label;
}

} // namespace

int HeadlessApp::run() {
    // Opened before the session is made, so an unreadable script ends the run with 2 and starts no
    // engine or catalogue server.
    std::ifstream script(*options_.script);
    if (!script) {
        std::cerr << "cannot read the script " << *options_.script << '\n';
        return 2;
    }
    AppSession session(options_, std::make_unique<FixedStepTime>(options_.frameStep));
    Engine& engine = session.engine();
    engine.screen() = {options_.width, options_.height, ScreenMetrics::dpiOrFallback(options_.dpi)};
    // Notes come from the script, or from the MIDI ports alone.
    std::shared_ptr<NullMidi> midi;
    if (options_.midiIn == "device") {
        engine.setMidi(std::make_shared<RtMidiInput>());
    } else {
        midi = std::make_shared<NullMidi>();
        engine.setMidi(midi);
    }
    SoftwareCanvas canvas(engine, options_.width, options_.height, AppPaths::assetsDirectory());

    // Stays null until the script runner exists further down. The tracer's callback captures this
    // pointer by reference and follows it unchecked, so no voice may start before it is set.
    ScriptRunner* runner = nullptr;
    std::optional<LoopbackClock> mix;
    std::optional<RealTimePacer> pacer;
    // Devices play and are played in real time.
    if (options_.audioOut == "device" || options_.midiIn == "device" ||
        options_.micIn == "device") {
        pacer.emplace(engine, options_.frameStep);
    }
    if (options_.audioOut == "device") {
        engine.setAudio(SoundOutput::soundCardOrSilence(engine.time()));
    } else {
        // The mix is kept in memory just when a recording is asked for; otherwise a long script
        // would pile up audio that nobody reads.
        mix.emplace(engine, std::make_unique<LoopbackAudioDevice>(),
                    options_.recordPath ? LoopbackClock::Keep::Audio
                                        : LoopbackClock::Keep::Nothing);
    }
    // The script's `mic` recordings reach it in frame time, or the capture
    // device in real time; the tracer, wrapped around it, still reports a
    // note it keeps silent.
    std::shared_ptr<NullAudioInput> input;
    // Declared after `input`, so it is destroyed before the pointer its hook captures by
    // reference.
    FrameHooks::Handle feed;
    if (options_.micIn == "device") {
        session.setMicrophone({std::make_shared<OpenAlCapture>(), &SoundingNotes::install(engine)});
    } else {
        input = std::make_shared<NullAudioInput>();
        feed = engine.addFrameStartHook([&] { input->advance(engine.time().deltaTime()); });
        session.setMicrophone(
            {input, &SoundingNotes::install(engine), MicrophoneListener::Pace::Frames});
    }
    if (options_.traceVoices) {
        engine.wrapAudio([&runner](std::shared_ptr<AudioDevice> output) {
            return std::make_shared<TracingAudioDevice>(
                std::move(output),
                [&runner](bool play, const std::string& label, float volume, float pitch) {
                    runner->printStamped('V', voiceLine(play, label, volume, pitch));
                });
        });
    }

    // Draws the engine's present state and steps no frame, so a screenshot does not move the
    // script's time on.
    const auto screenshot = [&](const std::string& path) {
        canvas.render(engine.makeDrawList());
        canvas.savePng(path);
    };
    // With a real MIDI port or microphone the matching pointer is null, and the script's `midi` or
    // `mic` commands then fail with a message.
    ScriptRunner scriptRunner(engine, std::cout, {screenshot, midi.get(), input.get()},
                              {options_.frameStep});
    runner = &scriptRunner;
    session.registerScreens();
    // As in the window, the file goes to My musics on the library, which is
    // open when the script begins.
    if (options_.importMidi) {
        AppScreens::openFirst(engine, options_);
        // Stepped on the engine directly, so this frame does not count against the script's
        // budget.
        engine.step();
    }
    const int status = scriptRunner.run(script);
    // Written whatever the script's status, so a run with failed commands still leaves its
    // recording. There is no mix when the sound went to the device.
    if (mix && options_.recordPath) {
        WavWriter::write(*options_.recordPath, mix->audio(), LoopbackAudioDevice::channels,
                         LoopbackAudioDevice::sampleRate, WavFormat::Pcm16);
    }
    return status;
}

} // namespace ks

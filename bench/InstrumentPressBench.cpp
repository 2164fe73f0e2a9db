#include "app/AppScreens.h"
#include "app/screens/ScreenContext.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "platform/Engine.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/NullMidi.h"
#include "platform/openal/LoopbackClock.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "sound/Piano.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The app's free-play screen on the loopback mix, as the headless runner
// sets it up, with the null MIDI input; its data directory is removed at the end.
class FreePlayBench {
public:
    FreePlayBench()
        : directory_(std::filesystem::temp_directory_path() /
                     ("ks-press-bench-" + std::to_string(::getpid()))),
          engine_(std::make_unique<ks::FixedStepTime>(1.0 / 60.0), directory_.string()),
          clock_(engine_, std::make_unique<ks::LoopbackAudioDevice>(),
                 ks::LoopbackClock::Keep::Nothing) {
        engine_.screen() = {1280, 800, 160.0f};
        engine_.setMidi(midi);
        ks::EventSystem::install(engine_);
        ks::AppScreens::registerAll(engine_, context_);
        engine_.loadScreen("FreePlay");
        for (int i = 0; i < 5; ++i) {
            engine_.step();
        }
        piano_ = engine_.root().getComponentInChildren<ks::Piano>();
        keyboard_ = engine_.root().getComponentInChildren<ks::UIPiano>();
    }
    ~FreePlayBench() { std::filesystem::remove_all(directory_); }

    ks::Engine& engine() { return engine_; }
    bool sounding(const std::string& note) const { return piano_->isPressed(note); }
    void pointer(const std::string& note, ks::PointerPhase phase) {
        ks::PointerEvent event;
        event.phase = phase;
        event.position = ks::Layout::screenRect(keyboard_->keys.at(note)->object()).centre();
        engine_.input().queuePointer(event);
    }

    std::shared_ptr<ks::NullMidi> midi = std::make_shared<ks::NullMidi>();

private:
    std::filesystem::path directory_;
    ks::ScreenContext context_;
    ks::Engine engine_;
    ks::LoopbackClock clock_;
    ks::Piano* piano_ = nullptr;
    ks::UIPiano* keyboard_ = nullptr;
};

// Wall time from a press being handed in to the end of the frame that
// delivers it, its voice started and mixed; the release frame is not timed.
void timePresses(benchmark::State& state, const std::function<void(FreePlayBench&)>& press,
                 const std::function<void(FreePlayBench&)>& release) {
    FreePlayBench bench;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        press(bench);
        bench.engine().step();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!bench.sounding("C4")) {
            state.SkipWithError("the press did not sound within its frame");
            break;
        }
        release(bench);
        bench.engine().step();
    }
}

void pointerPressToVoice(benchmark::State& state) {
    timePresses(
        state, [](FreePlayBench& b) { b.pointer("C4", ks::PointerPhase::Down); },
        [](FreePlayBench& b) { b.pointer("C4", ks::PointerPhase::Up); });
}
BENCHMARK(pointerPressToVoice)->UseManualTime()->Unit(benchmark::kMicrosecond);

void midiNoteToVoice(benchmark::State& state) {
    timePresses(
        state, [](FreePlayBench& b) { b.midi->noteOn(60, 127); },
        [](FreePlayBench& b) { b.midi->noteOff(60); });
}
BENCHMARK(midiNoteToVoice)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same frame with nothing handed in, for comparison.
void idleFrame(benchmark::State& state) {
    FreePlayBench bench;
    for (auto _ : state) {
        bench.engine().step();
    }
}
BENCHMARK(idleFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

#include "app/AppScreens.h"
#include "app/screens/ScreenContext.h"
#include "data/KeyList.h"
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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Lists a frame's draws as a window does, and draws nothing.
class ListingRenderer final : public ks::FrameRenderer {
public:
    void render(const ks::DrawList& list) override { benchmark::DoNotOptimize(list.items.size()); }
};

// The app's free-play screen on the loopback mix, as the headless runner
// sets it up, with the null MIDI input; each frame lists its draws, as in the
// window. Its data directory is removed at the end.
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
        engine_.setRenderer(&renderer_);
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
    ListingRenderer renderer_;
    ks::Engine engine_;
    ks::LoopbackClock clock_;
    ks::Piano* piano_ = nullptr;
    ks::UIPiano* keyboard_ = nullptr;
};

// Wall time from the presses being handed in to the end of the frame that
// delivers them, their voices started and mixed; the release frame is not
// timed. Every note pressed must sound within that frame.
void timePresses(benchmark::State& state, const std::vector<std::string>& notes,
                 const std::function<void(FreePlayBench&)>& press,
                 const std::function<void(FreePlayBench&)>& release) {
    FreePlayBench bench;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        press(bench);
        bench.engine().step();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!std::ranges::all_of(notes, [&](const std::string& n) { return bench.sounding(n); })) {
            state.SkipWithError("a press did not sound within its frame");
            break;
        }
        release(bench);
        bench.engine().step();
    }
}

void pointerPressToVoice(benchmark::State& state) {
    timePresses(
        state, {"C4"}, [](FreePlayBench& b) { b.pointer("C4", ks::PointerPhase::Down); },
        [](FreePlayBench& b) { b.pointer("C4", ks::PointerPhase::Up); });
}
BENCHMARK(pointerPressToVoice)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A chord of state.range(0) MIDI notes from middle C up, all in one frame.
void midiNoteToVoice(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> notes;
    for (int i = 0; i < count; ++i) {
        notes.emplace_back(ks::KeyList::keynames[static_cast<std::size_t>(36 + i)]);
    }
    timePresses(
        state, notes,
        [count](FreePlayBench& b) {
            for (int i = 0; i < count; ++i) {
                b.midi->noteOn(60 + i, 127);
            }
        },
        [count](FreePlayBench& b) {
            for (int i = 0; i < count; ++i) {
                b.midi->noteOff(60 + i);
            }
        });
    state.counters["notes"] = count;
}
BENCHMARK(midiNoteToVoice)->Arg(1)->Arg(4)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

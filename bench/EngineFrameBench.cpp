#include "platform/Engine.h"
#include "platform/null/FixedStepTime.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace ks {
namespace {

class Counter : public Component {
public:
    void update() override { ++updates; }
    long updates = 0;
};

Routine waitRepeatedly() {
    for (;;) {
        co_await seconds(0.5);
    }
}

// One headless frame of a screen of N updating objects and 200 routines
// waiting on seconds: with news (the tree marked changed, so the frame walks
// it) and without (an idle frame, which only keeps time).
void headlessFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const bool news = state.range(1) != 0;
    const auto directory = std::filesystem::temp_directory_path() / "keysprout-bench-engine";
    Engine engine(std::make_unique<FixedStepTime>(1.0 / 60.0), directory.string());
    engine.registerScreen("Bench", [objects](Object& root) {
        for (int i = 0; i < objects; ++i) {
            root.createChild("object" + std::to_string(i)).addComponent<Counter>();
        }
    });
    engine.loadScreen("Bench");
    engine.step();
    engine.step();
    auto& host = *engine.root().children().front()->getComponent<Counter>();
    for (int i = 0; i < 200; ++i) {
        host.startRoutine(waitRepeatedly());
    }
    for (auto _ : state) {
        if (news) {
            engine.markChanged();
        }
        engine.step();
    }
    state.counters["routines"] = static_cast<double>(engine.routines().count());
    state.counters["updates"] = static_cast<double>(host.updates);
    std::filesystem::remove_all(directory);
}
BENCHMARK(headlessFrame)
    ->ArgNames({"objects", "news"})
    ->ArgsProduct({{1000, 20000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ks

BENCHMARK_MAIN();

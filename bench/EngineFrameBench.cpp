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

// One headless frame of a screen with 1,000 updating objects and 200 routines
// waiting on seconds.
void headlessFrame(benchmark::State& state) {
    const auto directory = std::filesystem::temp_directory_path() / "keysprout-bench-engine";
    Engine engine(std::make_unique<FixedStepTime>(1.0 / 60.0), directory.string());
    engine.registerScreen("Bench", [](Object& root) {
        for (int i = 0; i < 1000; ++i) {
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
        engine.step();
    }
    state.counters["routines"] = static_cast<double>(engine.routines().count());
    std::filesystem::remove_all(directory);
}
BENCHMARK(headlessFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ks

BENCHMARK_MAIN();

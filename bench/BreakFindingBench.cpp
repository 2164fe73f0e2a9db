#include "data/MusicData.h"
#include "lesson/LearningManager.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// A piece whose every note carries a skip reaching past its end, with a slice
// mark every `sliceLength` notes (0: none), the worst case for pending skips.
ks::MusicData hugeSkipPiece(int count, int sliceLength) {
    ks::MusicData music;
    music.notes.resize(count, ks::NoteData{"C4", 0.25f, 0, 0, 1, 0, 0});
    for (int i = 0; i < count; ++i) {
        music.notes[i].time = 0.25f * static_cast<float>(i);
        music.notes[i].skip = std::numeric_limits<std::int32_t>::max() - i;
        music.notes[i].isBreak = sliceLength > 0 && i > 0 && i % sliceLength == 0 ? 1 : 0;
    }
    return music;
}

// Opening a lesson on the piece: reading no progress file, finding the breaks,
// making the first part. The log lines go to a sink that drops them.
void BM_OpenLessonWithHugeSkips(benchmark::State& state) {
    const int sink = ks::Log::addSink([](ks::LogLevel, const std::string&) {});
    const ks::MusicData piece =
        hugeSkipPiece(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        ks::MusicData music = piece;
        ks::LearningManager manager(music, std::nullopt);
        benchmark::DoNotOptimize(manager.getLastLearningPart());
    }
    ks::Log::removeSink(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenLessonWithHugeSkips)
    ->Args({60000, 0})
    ->Args({120000, 0})
    ->Args({120000, 1000})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

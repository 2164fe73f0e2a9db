#include "data/KeyList.h"
#include "data/MusicData.h"
#include "keyboard/MusicAnalyser.h"
#include "keyboard/RepetitionReference.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

ks::MusicData pieceOf(const std::vector<std::string>& names) {
    ks::MusicData music;
    for (const auto& name : names) {
        ks::NoteData note;
        note.name = name;
        note.time = 0.25f * static_cast<float>(music.notes.size());
        music.notes.push_back(note);
    }
    return music;
}

// The worst case of comparing every earlier start: every start matches all.
ks::MusicData oneRepeatedNote(int count) {
    return pieceOf(std::vector<std::string>(count, "C4"));
}

// A tune: eight motifs of eight notes, walking a C major scale over two
// octaves, strung together at random with one note in ten changed.
ks::MusicData tune(int count) {
    static constexpr int scale[] = {0, 2, 4, 5, 7, 9, 11};
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution(low, high)(random);
    };
    const auto noteName = [&](int step) {
        const int index = 36 + (step / 7) * 12 + scale[step % 7];
        return std::string(ks::KeyList::keynames[index]);
    };
    std::vector<std::vector<int>> motifs(8);
    for (auto& motif : motifs) {
        int step = pick(3, 10);
        for (int i = 0; i < 8; ++i) {
            motif.push_back(step);
            step = std::clamp(step + pick(-2, 2), 0, 13);
        }
    }
    std::vector<std::string> names;
    while (static_cast<int>(names.size()) < count) {
        for (const int step : motifs[pick(0, 7)]) {
            names.push_back(noteName(pick(0, 9) == 0 ? pick(0, 13) : step));
        }
    }
    names.resize(count);
    return pieceOf(names);
}

// range(0): notes; range(1): 1 to hand the log lines to a sink that drops
// them, 0 to leave them to the logger's stderr buffer.
template <ks::MusicData (*makePiece)(int), void (*analyse)(ks::MusicData&)>
void BM_Analysis(benchmark::State& state) {
    std::optional<int> sink;
    if (state.range(1) != 0) {
        sink = ks::Log::addSink([](ks::LogLevel, const std::string&) {});
    }
    const ks::MusicData piece = makePiece(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ks::MusicData music = piece;
        analyse(music);
        benchmark::DoNotOptimize(music.notes.data());
    }
    ks::Log::flush();
    if (sink) {
        ks::Log::removeSink(*sink);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void fast(ks::MusicData& music) {
    ks::MusicAnalyser().findRepetitions(music);
}

void reference(ks::MusicData& music) {
    ks::test::findRepetitionsByComparingAll(music);
}

BENCHMARK(BM_Analysis<oneRepeatedNote, reference>)
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<oneRepeatedNote, fast>)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<tune, reference>)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<tune, fast>)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

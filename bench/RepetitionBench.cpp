#include "data/FileParser.h"
#include "data/MusicData.h"
#include "keyboard/MusicAnalyser.h"
#include "keyboard/RepetitionReference.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <optional>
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

// A real piece: three of the catalogue's pieces joined, repeated until the
// piece has count notes.
ks::MusicData cataloguePieces(int count) {
    std::vector<std::string> tune;
    for (const char* file : {"ode-to-joy", "au-clair-de-la-lune", "twinkle-twinkle"}) {
        const auto piece =
            ks::FileParser::load(std::string(KS_SOURCE_DIR "/catalogue/music/") + file + ".msc");
        for (const auto& note : piece.notes) {
            tune.push_back(note.name);
        }
    }
    std::vector<std::string> names;
    while (static_cast<int>(names.size()) < count) {
        names.insert(names.end(), tune.begin(), tune.end());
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

// The plain comparison costs the cube of the length on one repeated note: a
// single run at 5,000 notes takes minutes.
BENCHMARK(BM_Analysis<oneRepeatedNote, reference>)
    ->ArgsProduct({{1000, 5000}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<oneRepeatedNote, fast>)
    ->ArgsProduct({{1000, 5000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<cataloguePieces, reference>)
    ->ArgsProduct({{5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<cataloguePieces, fast>)
    ->ArgsProduct({{5000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

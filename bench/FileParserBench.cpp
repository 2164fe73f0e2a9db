/*
 * Times loading a 10,000-note music file through the app's parser against the bare JSON library on
 * the same text. Both benchmarks share one piece, built on first use and fetched before their
 * timing loops, so generating and writing it is not measured. Both count the text's size per
 * iteration, which makes their byte rates comparable.
 */
#include "data/FileParser.h"
#include "data/KeyList.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int noteCount = 10000;

// A generated piece written once to a temporary music file for the whole run.
struct PieceFile {
    std::string path;
    std::string text;

    PieceFile() {
        ks::MusicData music;
        music.id = "bench";
        music.author = "Generated";
        music.name = "Ten thousand notes";
        music.isfree = "1";
        for (int i = 0; i < noteCount; ++i) {
            const float time = 0.173f * static_cast<float>(i);
            // Steps of 7 share no factor with 72, so the notes visit all 72 keys before repeating:
            // i = 11 gives 77 % 72 = 5.
            music.notes.push_back({std::string(ks::KeyList::keynames[(i * 7) % 72]),
                                   0.1f + 0.01f * static_cast<float>(i % 37), time,
                                   i % 11 == 0 ? 2 : 0, 0.5f + 0.003f * static_cast<float>(i % 100),
                                   i % 50 == 0 ? 1 : 0, i % 6});
        }
        text = ks::FileParser::musicToJson(music);
        // The process id keeps runs going on at the same time from sharing a file.
        path = (std::filesystem::temp_directory_path() /
                ("keysprout-bench-" + std::to_string(::getpid()) + ".msc"))
                   .string();
        ks::Files::writeText(path, text);
    }
    ~PieceFile() {
        // With an error code, a failed removal does not throw out of the destructor, which would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const PieceFile& pieceFile() {
    // Destroyed at normal program exit, which is when the file is removed.
    static const PieceFile file;
    return file;
}

void BM_FileParserLoad(benchmark::State& state) {
    const PieceFile& file = pieceFile();
    for (auto _ : state) {
        ks::MusicData music = ks::FileParser::load(file.path);
        benchmark::DoNotOptimize(music.notes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.text.size()));
}
BENCHMARK(BM_FileParserLoad)->Unit(benchmark::kMillisecond);

// The floor: the JSON library parsing the same text, without reading the file
// or filling any record.
void BM_BareJsonParse(benchmark::State& state) {
    const PieceFile& file = pieceFile();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(file.text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.text.size()));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

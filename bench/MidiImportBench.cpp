#include "midifile/MidiImporter.h"

#include "midifile/MidiFileWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int beat = 96;
constexpr int noteCount = 10000;

// A long melody the way real files come: phrases of eight notes with a rest
// after each, a tempo change every hundred notes, and an accompaniment track
// below the tune that the importer has to look past.
std::string writeLongFile() {
    std::vector<ks::test::MidiFileWriter::Note> melody;
    std::vector<ks::test::MidiFileWriter::Note> bass;
    ks::test::MidiFileWriter file(beat);
    int pulses = 0;
    for (int i = 0; i < noteCount; ++i) {
        melody.push_back({60 + (i * 5) % 12, pulses, beat / 2 - 4, 60 + i % 40});
        if (i % 4 == 0) {
            bass.push_back({36 + i % 7, pulses, beat * 2 - 8, 70});
        }
        pulses += beat / 2 + (i % 8 == 7 ? beat : 0);
    }
    for (int at = 0; at < pulses; at += 50 * beat) {
        file.tempo(at, 400000 + at % 200000);
    }
    file.track(melody).track(bass);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("keysprout-midi-bench-" + std::to_string(getpid()) + ".mid"))
                                 .string();
    file.save(path);
    return path;
}

void BM_ImportTenThousandNotes(benchmark::State& state) {
    const std::string path = writeLongFile();
    const ks::MidiImporter importer;
    std::size_t notes = 0;
    for (auto _ : state) {
        const ks::MusicData music = importer.importFile(path);
        notes = music.notes.size();
        benchmark::DoNotOptimize(music.notes.data());
    }
    std::filesystem::remove(path);
    state.counters["notes"] = static_cast<double>(notes);
    if (notes != noteCount) {
        state.SkipWithError("the import lost notes");
    }
}
BENCHMARK(BM_ImportTenThousandNotes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

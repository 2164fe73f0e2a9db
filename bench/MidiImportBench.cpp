// A standard MIDI file imported into a piece, the whole of it in process:
// reading the file, the tempo map, the melody line and the slices.
// Arguments: the file's notes, then 1 for a tempo change every 50 beats
// or 0 for one tempo throughout (the reference row).

#include "midifile/MidiImporter.h"

#include "midifile/MidiFileWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int beat = 96;
constexpr int beatsPerTempo = 50;

// A long piece the way real files come: a melody in phrases of eight notes
// with a rest after each, and below it an accompaniment the importer has to
// look past, four voices on tracks of their own that hold four notes in five
// of the file (so that the largest file's melody is the longest a lesson
// takes); the tempo map on a track of its own, as sequencers write it.
constexpr int voices = 4;

std::string writeLongFile(int noteCount, bool tempoChanges) {
    std::vector<ks::test::MidiFileWriter::Note> melody;
    std::vector<std::vector<ks::test::MidiFileWriter::Note>> accompaniment(voices);
    ks::test::MidiFileWriter file(beat);
    int pulses = 0;
    const int melodyNotes = noteCount / (voices + 1);
    for (int i = 0; i < melodyNotes; ++i) {
        melody.push_back({60 + (i * 5) % 12, pulses, beat / 2 - 4, 60 + i % 40});
        for (int voice = 0; voice < voices; ++voice) {
            accompaniment[voice].push_back(
                {36 + (i * 7) % 12 + 4 * voice, pulses, beat / 2 - 8, 70});
        }
        pulses += beat / 2 + (i % 8 == 7 ? beat : 0);
    }
    // The tempo track is filled last: libsmf's writer looks every event's
    // time up in the tempo map known so far, and an empty one keeps the set-up short.
    file.track({}).track(melody);
    for (const auto& voice : accompaniment) {
        file.track(voice);
    }
    const int tempoSpacing = tempoChanges ? beatsPerTempo * beat : pulses + 1;
    for (int at = 0; at < pulses; at += tempoSpacing) {
        file.tempo(at, 400000 + at % 200000);
    }
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("keysprout-midi-bench-" + std::to_string(getpid()) + "-" + std::to_string(noteCount) +
          (tempoChanges ? "-tempi" : "-one") + ".mid"))
            .string();
    file.save(path);
    return path;
}

void BM_Import(benchmark::State& state) {
    const int noteCount = static_cast<int>(state.range(0));
    const bool tempoChanges = state.range(1) != 0;
    const std::string path = writeLongFile(noteCount, tempoChanges);
    const ks::MidiImporter importer;
    std::size_t notes = 0;
    for (auto _ : state) {
        const ks::MusicData music = importer.importFile(path);
        notes = music.notes.size();
        benchmark::DoNotOptimize(music.notes.data());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.counters["notes"] = static_cast<double>(notes);
    if (notes != static_cast<std::size_t>(noteCount / (voices + 1))) {
        state.SkipWithError("the import lost notes");
    }
}
BENCHMARK(BM_Import)
    ->ArgNames({"notes", "tempoChanges"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

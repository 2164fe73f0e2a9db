#include "data/KeyList.h"
#include "platform/Engine.h"
#include "platform/null/FixedStepTime.h"
#include "platform/openal/LoopbackClock.h"
#include "platform/sndfile/AudioClipLoader.h"
#include "sound/Piano.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

using Clips = std::vector<std::shared_ptr<const ks::AudioClip>>;

constexpr double frameSeconds = 1.0 / 60.0;

const std::string samplesDirectory = std::string(KS_SOURCE_DIR) + "/assets/samples";

// An engine on the loopback mix at 60 frames a second, with a piano on the
// clips; its data directory is removed at the end.
class LoopbackPianoEngine {
public:
    LoopbackPianoEngine(Clips clips, ks::LoopbackClock::Keep keep)
        : directory_(std::filesystem::temp_directory_path() /
                     ("ks-audio-bench-" + std::to_string(::getpid()))),
          engine_(std::make_unique<ks::FixedStepTime>(frameSeconds), directory_.string()),
          clock_(engine_, std::make_unique<ks::LoopbackAudioDevice>(), keep) {
        build(std::move(clips));
    }
    ~LoopbackPianoEngine() { std::filesystem::remove_all(directory_); }

    // A new screen with a new piano: the old one ends with its voices.
    void build(Clips clips) {
        engine_.registerScreen("Bench", [&](ks::Object& root) {
            piano_ = &root.addComponent<ks::Piano>();
            piano_->notes = clips;
        });
        engine_.loadScreen("Bench");
        engine_.step();
    }
    ks::Piano& piano() { return *piano_; }
    ks::Engine& engine() { return engine_; }
    ks::LoopbackClock& clock() { return clock_; }

private:
    std::filesystem::path directory_;
    ks::Engine engine_;
    ks::LoopbackClock clock_;
    ks::Piano* piano_ = nullptr;
};

// A piano-like tone: a few decaying partials, long enough to sound for the
// whole mix at any pitch the piano gives it.
std::shared_ptr<const ks::AudioClip> longTone(const std::string& name, double seconds) {
    auto clip = std::make_shared<ks::AudioClip>();
    clip->name = name;
    const double hz = 440.0 * std::pow(2.0, (ks::KeyList::findNoteIndex(name) - 45) / 12.0);
    clip->samples.resize(static_cast<std::size_t>(seconds * clip->sampleRate));
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const double t = static_cast<double>(i) / clip->sampleRate;
        double value = 0.0;
        for (int partial = 1; partial <= 4; ++partial) {
            value += std::sin(2.0 * std::numbers::pi * hz * partial * t) / partial;
        }
        clip->samples[i] = static_cast<float>(0.05 * value * std::exp(-0.1 * t));
    }
    return clip;
}

// All 72 voices sounding at once, mixed frame by frame for 10 s of audio.
void BM_Mix72Voices(benchmark::State& state) {
    Clips clips;
    for (int octave = 1; octave <= 6; ++octave) {
        for (const char* letters : {"C", "D#", "F#", "A"}) {
            clips.push_back(longTone(letters + std::to_string(octave), 12.0));
        }
    }
    LoopbackPianoEngine bench(clips, ks::LoopbackClock::Keep::Nothing);
    constexpr double mixSeconds = 10.0;
    for (auto _ : state) {
        for (const std::string_view name : ks::KeyList::keynames) {
            bench.piano().onButtonPress(std::string(name), 1.0f);
        }
        for (int frame = 0; frame < static_cast<int>(mixSeconds / frameSeconds); ++frame) {
            bench.engine().step();
        }
        int sounding = 0;
        for (const auto& [name, voice] : bench.piano().voices) {
            sounding += voice->isPlaying() ? 1 : 0;
        }
        if (sounding != ks::KeyList::noteCount) {
            state.SkipWithError("not every voice sounded to the end");
        }
    }
    state.counters["realtime_x"] = benchmark::Counter(
        mixSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix72Voices)->Unit(benchmark::kMillisecond);

// Audio frames from the start of the engine frame in which a note is pressed
// to its first sample in the mix.
void BM_PressToSound(benchmark::State& state) {
    LoopbackPianoEngine bench(ks::AudioClipLoader::loadDirectory(samplesDirectory),
                              ks::LoopbackClock::Keep::Audio);
    std::int64_t latency = -1;
    for (auto _ : state) {
        bench.piano().stop();
        for (int frame = 0; frame < 10; ++frame) {
            bench.engine().step();
        }
        const std::int64_t pressedAt = ks::LoopbackClock::frameAt(bench.engine().time().time());
        bench.piano().onButtonPress("C4", 1.0f);
        for (int frame = 0; frame < 3; ++frame) {
            bench.engine().step();
        }
        const auto& audio = bench.clock().audio();
        latency = -1;
        for (auto frame = pressedAt; frame < bench.clock().renderedFrames(); ++frame) {
            if (audio[static_cast<std::size_t>(2 * frame)] != 0.0f) {
                latency = frame - pressedAt;
                break;
            }
        }
        if (latency < 0) {
            state.SkipWithError("the note was not heard");
        }
    }
    const double engineFrame = frameSeconds * ks::LoopbackAudioDevice::sampleRate;
    state.counters["latency_frames"] = static_cast<double>(latency);
    state.counters["latency_ms"] =
        1000.0 * static_cast<double>(latency) / ks::LoopbackAudioDevice::sampleRate;
    state.counters["engine_frame_frames"] = engineFrame;
    // The loopback renders one engine frame at a time: that is its period.
    state.counters["goal_frames"] = 2.0 * engineFrame;
}
BENCHMARK(BM_PressToSound)->Iterations(20);

void BM_DecodeSamples(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ks::AudioClipLoader::loadDirectory(samplesDirectory));
    }
}
BENCHMARK(BM_DecodeSamples)->Unit(benchmark::kMillisecond);

// Decoding the 24 committed samples and building the piano's 72 voices on them.
void BM_PianoSetUp(benchmark::State& state) {
    LoopbackPianoEngine bench(ks::AudioClipLoader::loadDirectory(samplesDirectory),
                              ks::LoopbackClock::Keep::Nothing);
    for (auto _ : state) {
        bench.build(ks::AudioClipLoader::loadDirectory(samplesDirectory));
        if (bench.piano().voices.size() != 72) {
            state.SkipWithError("the piano has not got 72 voices");
        }
    }
}
BENCHMARK(BM_PianoSetUp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

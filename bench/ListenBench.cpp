// The microphone path: how much of a core the note detector takes to keep
// up with the signal, and how long after a note's onset the frame loop has
// it, fed in frame time through the null capture (60 frames a second) and
// the listener's worker, over the tests' rendered clips.
#include "data/Pitch.h"
#include "listen/MicrophoneListener.h"
#include "listen/NoteDetector.h"
#include "platform/null/NullAudioInput.h"
#include "platform/sndfile/AudioClipLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ks;

const std::vector<std::string> clips = {"fast-run-musescore-clean", "repeated-timgm-room",
                                        "leaps-csound-noise", "scale-musescore-detune-30"};

std::string audioDir() {
    return std::string(KS_SOURCE_DIR) + "/tests/listen/audio/";
}

// The clip at the listener's rate.
std::vector<float> listenerSamples(const std::string& name) {
    const auto clip = AudioClipLoader::load(audioDir() + name + ".flac");
    return NullAudioInput::capture(clip->samples, clip->sampleRate, MicrophoneListener::sampleRate);
}

// Seconds of piano (the clip played over and over), detected at once: the
// share of a core is the time taken over the signal's length.
void BM_DetectorCoreShare(benchmark::State& state) {
    const std::vector<float> clip = listenerSamples(clips[0]);
    std::vector<float> signal;
    const auto wanted = static_cast<std::size_t>(state.range(0) * MicrophoneListener::sampleRate);
    while (signal.size() < wanted) {
        signal.insert(signal.end(), clip.begin(), clip.end());
    }
    signal.resize(wanted);
    std::size_t heard = 0;
    for (auto _ : state) {
        NoteDetector detector(MicrophoneListener::sampleRate);
        std::vector<DetectedNote> notes;
        detector.feed(signal, notes);
        heard = notes.size();
        benchmark::DoNotOptimize(notes.data());
    }
    state.counters["notes"] = static_cast<double>(heard);
    state.counters["core_share"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("core_share = seconds of CPU per second of signal");
}
BENCHMARK(BM_DetectorCoreShare)->Arg(5)->Arg(60)->Unit(benchmark::kMillisecond);

struct Onset {
    double seconds;
    std::string name;
};

std::vector<Onset> truthOf(const std::string& name) {
    std::ifstream in(audioDir() + name + ".truth");
    std::vector<Onset> notes;
    Onset note;
    while (in >> note.seconds >> note.name) {
        notes.push_back(note);
    }
    return notes;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// From the onset in the signal to the frame whose poll hands the note over:
// the latency a press of the note has on top of the frame itself.
void BM_OnsetToFrame(benchmark::State& state) {
    const std::string& name = clips[static_cast<std::size_t>(state.range(0))];
    const auto clip = AudioClipLoader::load(audioDir() + name + ".flac");
    const std::vector<Onset> truth = truthOf(name);
    constexpr double frame = 1.0 / 60.0;
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        NullAudioInput input;
        input.open("", MicrophoneListener::sampleRate);
        MicrophoneListener listener(input, MicrophoneListener::Pace::Frames);
        input.play(clip->samples, clip->sampleRate);
        for (double now = frame; now < clip->lengthSeconds() + 0.5; now += frame) {
            input.advance(frame);
            for (const DetectedNote& note : listener.poll()) {
                const auto struck =
                    std::find_if(truth.begin(), truth.end(), [&](const Onset& onset) {
                        return onset.name == Pitch::fromMidi(note.midiNote)->name() &&
                               std::abs(onset.seconds - note.onsetSeconds) < 0.08;
                    });
                if (struck != truth.end()) {
                    latencies.push_back(now - struck->seconds);
                }
            }
        }
    }
    state.counters["median_ms"] = 1000.0 * percentile(latencies, 0.5);
    state.counters["p95_ms"] = 1000.0 * percentile(latencies, 0.95);
    state.counters["notes"] = static_cast<double>(latencies.size());
    state.SetLabel(name);
}
BENCHMARK(BM_OnsetToFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

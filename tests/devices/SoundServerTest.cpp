#include "support/SoundServer.h"
#include "platform/openal/AudioMeasure.h"
#include "support/ScriptedApp.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace ks {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr int rate = test::SinkRecorder::sampleRate;
// Louder than this is sound: -40 dBFS, well under a soft note, far above the
// null sink's silence (exact zeros).
constexpr float heard = 0.01f;
constexpr float silent = 0.001f;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::span<const float> window(const std::vector<float>& samples, std::size_t from,
                              std::size_t count) {
    from = std::min(from, samples.size());
    return std::span(samples).subspan(from, std::min(count, samples.size() - from));
}

struct Note {
    const char* name;
    int index; // from C1
};

TEST(SoundServerTest, FreePlayKeysSoundAtTheirPitchAtTheSinkAndNothingWhileIdle) {
    test::TempDir folder;
    test::SoundServer server(folder.path());
    if (!server.running()) {
        GTEST_SKIP() << "no sound server for this test: " << server.whyNot();
    }
    test::SinkRecorder recorder(server);
    ASSERT_TRUE(recorder.waitForAudio(5.0)) << "the sink's monitor gave nothing to parec";
    test::ScriptedApp app(KS_APP_BIN, folder.path(), {"--audio-out", "device"},
                          server.clientEnvironment());
    ASSERT_TRUE(app.running()) << app.output();

    app.send("screen FreePlay");
    const auto idleFrom = app.send("run 1");
    std::this_thread::sleep_for(1500ms);
    const Note notes[] = {{"C4", 36}, {"E4", 40}, {"G4", 43}, {"A4", 45}, {"B4", 47}};
    std::vector<Clock::time_point> presses;
    std::string streamLatency;
    for (const Note& note : notes) {
        presses.push_back(app.send(std::string("key ") + note.name + " down"));
        app.send("run 0.3");
        std::this_thread::sleep_for(150ms);
        if (streamLatency.empty()) {
            streamLatency = server.pactl("list sink-inputs");
        }
        app.send(std::string("key ") + note.name + " up");
        app.send("run 1.2");
        std::this_thread::sleep_for(1700ms);
    }
    // A released note plays on softly to the end of its recording.
    app.send("run 2");
    std::this_thread::sleep_for(2s);
    const auto idleAgain = Clock::now() - 800ms;
    EXPECT_EQ(app.finish(), 0) << app.output();
    recorder.stop();
    const std::string log = app.output();
    ASSERT_THAT(log, HasSubstr("Sound output")) << log;

    const std::vector<float> samples = recorder.samples();
    const std::size_t idleStart = recorder.sampleAt(idleFrom + 100ms);
    EXPECT_LT(test::peakOf(window(samples, idleStart, recorder.sampleAt(presses[0]) - idleStart)),
              silent)
        << "sound while free play waited for a key";
    const std::size_t tail = recorder.sampleAt(idleAgain);
    EXPECT_LT(test::peakOf(window(samples, tail, samples.size())), silent)
        << "sound after the last key had faded";

    std::vector<double> latencies;
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        const std::size_t pressed = recorder.sampleAt(presses[i]);
        const auto after = window(samples, pressed, rate);
        const std::int64_t onset = test::firstAbove(after, heard);
        ASSERT_GE(onset, 0) << notes[i].name << " was not heard at the sink";
        const std::size_t start = pressed + static_cast<std::size_t>(onset);
        latencies.push_back(milliseconds(recorder.timeOf(start) - presses[i]));
        const double expected = test::noteFrequency(notes[i].index);
        const double pitch =
            test::pitchOf(window(samples, start + rate / 25, rate / 4), rate, expected);
        EXPECT_NEAR(test::centsBetween(pitch, expected), 0.0, 15.0)
            << notes[i].name << " sounded at " << pitch << " Hz";
    }
    std::cout << "tap to sound at the sink, ms:";
    for (const double ms : latencies) {
        std::cout << ' ' << std::lround(ms);
    }
    std::sort(latencies.begin(), latencies.end());
    std::cout << " (median " << std::lround(latencies[latencies.size() / 2]) << ")\n";
    const auto line = log.find("Sound output");
    std::cout << log.substr(line, log.find('\n', line) - line) << '\n';
    std::cout << "the stream at the server while a note played:\n" << streamLatency;
}

} // namespace
} // namespace ks

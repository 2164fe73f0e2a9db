/*
 * Runs the app in real time against a sound server started for the test, presses five keys in free
 * play and records what arrives at the sink. Key presses and recorded samples are placed on one
 * steady clock, so silence, onset and pitch can be looked up by time. The recording is examined
 * only after the app has finished and the recorder has stopped. The test runs once per OpenAL
 * period setting and prints the latencies it measures without judging them.
 */
#include "support/SoundServer.h"
#include "platform/openal/AudioMeasure.h"
#include "support/ScriptedApp.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <ostream>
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
// A ceiling for idle stretches, ten times lower than what counts as a heard note, so a faint
// leftover fails the idle checks without being taken for an onset.
constexpr float silent = 0.001f;

// Clamps both ends: of 1000 samples, from 900 with a count of 500 gives the last 100, and a start
// past the end gives an empty span. The result points into the caller's vector.
std::span<const float> window(const std::vector<float>& samples, std::size_t from,
                              std::size_t count) {
    from = std::min(from, samples.size());
    return std::span(samples).subspan(from, std::min(count, samples.size() - from));
}

struct Note {
    const char* name;
    int index; // from C1
};

// The parameter of one run; with null settings ALSOFT_CONF is not set at all.
struct Period {
    const char* name;
    // OpenAL Soft's own settings file: none keeps the app's short period.
    const char* settings;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Period& period, std::ostream* out) {
    *out << period.name;
}

class SoundServerTest : public ::testing::TestWithParam<Period> {};

TEST_P(SoundServerTest, FreePlayKeysSoundAtTheirPitchAtTheSinkAndNothingWhileIdle) {
    test::TempDir folder;
    test::SoundServer server(folder.path());
    if (!server.running()) {
        GTEST_SKIP() << "no sound server for this test: " << server.whyNot();
    }
    auto environment = server.clientEnvironment();
    if (GetParam().settings) {
        std::ofstream(folder.file("alsoft.conf")) << GetParam().settings;
        environment["ALSOFT_CONF"] = folder.file("alsoft.conf");
    }
    // Recording is under way before the app starts, so the idle stretch and the first press both
    // lie inside it.
    test::SinkRecorder recorder(server);
    ASSERT_TRUE(recorder.waitForAudio(5.0)) << "the sink's monitor gave nothing to parec";
    test::ScriptedApp app(KS_APP_BIN, folder.path(), {"--audio-out", "device"}, environment);
    ASSERT_TRUE(app.running()) << app.output();

    app.send("screen FreePlay");
    const auto idleFrom = app.send("run 1");
    std::this_thread::sleep_for(1500ms);
    const Note notes[] = {{"C4", 36}, {"E4", 40}, {"G4", 43}, {"A4", 45}, {"B4", 47}};
    std::vector<Clock::time_point> presses;
    std::string streams;
    for (const Note& note : notes) {
        presses.push_back(app.send(std::string("key ") + note.name + " down"));
        app.send("run 0.3");
        std::this_thread::sleep_for(150ms);
        // Asked once, 150 ms into the first note's 0.3 s, while the key is still down and the
        // stream is in use.
        if (streams.empty()) {
            streams = server.streamLatencies();
        }
        app.send(std::string("key ") + note.name + " up");
        app.send("run 1.2");
        // Each note takes 1.5 s of script (0.3 + 1.2) and 1.85 s of waiting here, which leaves
        // slack so that the next press does not queue behind a run.
        std::this_thread::sleep_for(1700ms);
    }
    // A released note plays on softly to the end of its recording.
    app.send("run 2");
    std::this_thread::sleep_for(2s);
    // Taken before the app is told to finish: the last 0.8 s of the wait, when the notes should
    // have died away.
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
    // The count is more than what is left; window cuts it to the end of the recording.
    EXPECT_LT(test::peakOf(window(samples, tail, samples.size())), silent)
        << "sound after the last key had faded";

    std::vector<double> latencies;
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        const auto onset = recorder.firstSoundAfter(presses[i], heard);
        ASSERT_TRUE(onset) << notes[i].name << " was not heard at the sink";
        latencies.push_back(
            std::chrono::duration<double, std::milli>(recorder.timeOf(*onset) - presses[i])
                .count());
        const double expected = test::noteFrequency(notes[i].index);
        // Skips the first 40 ms, where the attack blurs the pitch, then measures 250 ms.
        const double pitch =
            test::pitchOf(window(samples, *onset + rate / 25, rate / 4), rate, expected);
        EXPECT_NEAR(test::centsBetween(pitch, expected), 0.0, 15.0)
            << notes[i].name << " sounded at " << pitch << " Hz";
    }
    const auto line = log.find("Sound output");
    std::cout << "With " << GetParam().name << ":\n"
              << log.substr(line, log.find('\n', line) - line) << '\n'
              << "tap to sound at the sink, ms: " << test::latencySummary(latencies) << '\n'
              << "the app's stream at the server while a note played:\n"
              << streams;
}

INSTANTIATE_TEST_SUITE_P(Periods, SoundServerTest,
                         ::testing::Values(Period{"the app's period (256 frames)", nullptr},
                                           Period{"OpenAL Soft's default period", "[general]\n"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // rules out the period names; the index follows the order of the
                             // values above.
                             return info.index == 0 ? "AppPeriod" : "OpenAlDefaultPeriod";
                         });

} // namespace
} // namespace ks

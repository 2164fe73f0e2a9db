/*
 * Checks that the tracing device reports plays and stops to a callback while the device it wraps
 * does the playing. The callback turns each report into one line of text, so that order, label,
 * volume and pitch are compared together.
 */
#include "platform/TracingAudioDevice.h"

#include "platform/Log.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::ElementsAre;

TEST(TracingAudioDeviceTest, ReportsEveryPlayAndStopWithTheVoicesLabel) {
    FixedStepTime time;
    std::vector<std::string> trace;
    TracingAudioDevice device(std::make_unique<SilentAudioDevice>(time),
                              [&](bool play, const std::string& label, float volume, float pitch) {
                                  trace.push_back((play ? "play " : "stop ") + label + " " +
                                                  logText(volume) + " " + logText(pitch));
                              });
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(44100, 0.0f);
    auto e3 = device.createVoice("E3");
    auto c1 = device.createVoice("C1");
    e3->setClip(clip);
    c1->setClip(clip);
    e3->setPitch(1.25f);
    e3->setVolume(0.5f);
    c1->setVolume(-0.25f);

    e3->play();
    c1->play();
    e3->stop();

    // C1 reads pitch 1 because none was set on it.
    EXPECT_THAT(trace, ElementsAre("play E3 0.5 1.25", "play C1 -0.25 1", "stop E3 0.5 1.25"));
    // The wrapped voice does the work.
    EXPECT_FALSE(e3->isPlaying());
    // The clock is never advanced, so no clip can run out: E3 ended by its stop() alone.
    EXPECT_TRUE(c1->isPlaying());
    EXPECT_EQ(c1->clip(), clip);
}

} // namespace
} // namespace ks

#include "platform/openal/LoopbackClock.h"

#include "platform/openal/AudioMeasure.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(LoopbackClockTest, RendersTheMixInStepWithTheEngineClock) {
    test::HeadlessEngine h(1.0 / 60.0);
    LoopbackClock clock(h.engine(), std::make_unique<LoopbackAudioDevice>());
    EXPECT_EQ(&h.engine().audio(), &clock.device());

    // 1/60 s is 735 frames; a step that does not divide the rate must not drift.
    h.frames(60);
    EXPECT_EQ(clock.renderedFrames(), 44100);
    EXPECT_EQ(clock.audio().size(), 2u * 44100u);

    test::HeadlessEngine odd(0.007);
    LoopbackClock oddClock(odd.engine(), std::make_unique<LoopbackAudioDevice>(),
                           LoopbackClock::Keep::Nothing);
    odd.frames(1000);
    EXPECT_EQ(oddClock.renderedFrames(), LoopbackClock::frameAt(7.0));
    EXPECT_TRUE(oddClock.audio().empty());
}

TEST(LoopbackClockTest, AVoiceStartedInAFrameSoundsFromThatFramesTime) {
    test::HeadlessEngine h(1.0 / 60.0);
    LoopbackClock clock(h.engine(), std::make_unique<LoopbackAudioDevice>());
    auto voice = h.engine().audio().createVoice("A4");
    voice->setClip(test::sineClip("A4", 440.0, 1.0));
    h.frames(10);

    const double pressed = h.now();
    voice->play();
    h.frames(2);
    const std::vector<float> left =
        test::channelOf(clock.audio(), 2, 0, LoopbackClock::frameAt(pressed), 1470);
    EXPECT_EQ(test::peakOf(std::span(left).first(1)), 0.0f);
    const std::int64_t onset = test::firstAbove(left, 1e-3f);
    EXPECT_GE(onset, 1);
    EXPECT_LE(onset, 4);
}

} // namespace
} // namespace ks

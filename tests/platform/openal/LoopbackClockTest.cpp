/*
 * Checks that a LoopbackClock renders its device's mix as the engine's frames pass, so that a
 * sample's position in the mix tells when it was heard. Each test gives the clock a device, which
 * becomes the engine's output, runs frames of a fixed length and then compares frame counts or
 * measures the recorded audio.
 */
#include "platform/openal/LoopbackClock.h"

#include "platform/TracingAudioDevice.h"
#include "platform/null/SilentAudioDevice.h"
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
    // One step of 0.007 s is 308.7 frames. Rounding each step by itself would give 309000 frames
    // after 1000 steps, where 7 s are 308700. With Keep::Nothing the frames are still counted, but
    // audio() stays empty.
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
    // The tone starts at a zero crossing, so its first sample is silent even when it is on time,
    // and the onset shows a few samples later.
    EXPECT_EQ(test::peakOf(std::span(left).first(1)), 0.0f);
    const std::int64_t onset = test::firstAbove(left, 1e-3f);
    EXPECT_GE(onset, 1);
    EXPECT_LE(onset, 4);
}

// Replacing the engine's output must not leave the clock rendering a device
// that has ended.
TEST(LoopbackClockTest, KeepsRenderingItsDeviceAfterTheEnginesOutputIsReplaced) {
    test::HeadlessEngine h(1.0 / 60.0);
    LoopbackClock clock(h.engine(), std::make_unique<LoopbackAudioDevice>());
    h.frames(1);
    h.engine().setAudio(std::make_unique<SilentAudioDevice>(h.engine().time()));
    h.frames(1);
    EXPECT_EQ(clock.renderedFrames(), LoopbackClock::frameAt(2.0 / 60.0));
}

TEST(LoopbackClockTest, AWrappedOutputsVoicesAreHeardInTheMix) {
    test::HeadlessEngine h(1.0 / 60.0);
    LoopbackClock clock(h.engine(), std::make_unique<LoopbackAudioDevice>());
    int plays = 0;
    h.engine().wrapAudio([&](std::shared_ptr<AudioDevice> output) {
        return std::make_shared<TracingAudioDevice>(
            std::move(output), [&](bool play, auto&&...) { plays += play ? 1 : 0; });
    });
    // The voice is created after the wrapping, so its play() passes through the tracing device and
    // is counted.
    auto voice = h.engine().audio().createVoice("A4");
    voice->setClip(test::sineClip("A4", 440.0, 1.0));
    voice->play();
    h.frames(6);
    EXPECT_EQ(plays, 1);
    EXPECT_GT(test::rmsOf(test::channelOf(clock.audio(), 2, 0, 0, 4410)), 0.1);
}

} // namespace
} // namespace ks

/*
 * Checks the sound that a loopback device mixes into memory, by measuring the samples it hands
 * back. A voice moves on only as far as the test renders, so the usual path is to set up a voice,
 * play it, render a stretch and then measure pitch or level, or ask whether it still plays.
 * Results therefore depend on the frames rendered so far, not on how long the test takes to run.
 */
#include "platform/openal/LoopbackAudioDevice.h"

#include "platform/openal/AudioMeasure.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using test::channelOf;
using test::peakOf;
using test::rmsOf;

constexpr int rate = LoopbackAudioDevice::sampleRate;

// Left and right samples take turns in the mix, so half its size is the number of frames.
std::vector<float> leftOf(const std::vector<float>& mix) {
    return channelOf(mix, 2, 0, 0, static_cast<std::int64_t>(mix.size() / 2));
}

struct LoopbackAudioDeviceTest : ::testing::Test {
    LoopbackAudioDevice device;
    // At 44100 frames a second, 441 Hz has exactly 100 frames a period. Two seconds outlast what
    // any test here renders of it.
    std::shared_ptr<const AudioClip> tone = test::sineClip("A4", 441.0, 2.0);

    std::unique_ptr<Voice> voiceOf(std::shared_ptr<const AudioClip> clip, float pitch = 1.0f,
                                   float volume = 1.0f) {
        auto voice = device.createVoice("A4");
        voice->setClip(std::move(clip));
        voice->setPitch(pitch);
        voice->setVolume(volume);
        return voice;
    }
    // The steady part of the left channel after a start.
    std::vector<float> steadyLeft(double seconds = 0.3) {
        // The first 0.05 s, or 2205 frames, are thrown away so that a start or a volume change has
        // settled. Each call moves the playing voices on by that much plus the seconds asked for.
        device.renderSeconds(0.05);
        return leftOf(device.renderSeconds(seconds));
    }
};

TEST_F(LoopbackAudioDeviceTest, RendersStereoFramesOnlyWhenAsked) {
    EXPECT_EQ(device.render(100).size(), 200u);
    EXPECT_EQ(device.renderSeconds(0.5).size(), 44100u);
    EXPECT_TRUE(device.render(0).empty());
}

TEST_F(LoopbackAudioDeviceTest, PitchScalesTheFrequency) {
    for (const float pitch : {1.0f, 1.5f, 0.5f}) {
        auto voice = voiceOf(tone, pitch);
        voice->play();
        const double measured = test::pitchOf(steadyLeft(), rate, 441.0 * pitch);
        EXPECT_NEAR(measured / (441.0 * pitch), 1.0, 0.001) << "pitch " << pitch;
    }
}

TEST_F(LoopbackAudioDeviceTest, VolumeScalesTheLevelAndBelowZeroIsSilence) {
    auto voice = voiceOf(tone);
    voice->play();
    const double full = rmsOf(steadyLeft());
    EXPECT_GT(full, 0.1);

    voice->setVolume(0.5f);
    EXPECT_NEAR(rmsOf(steadyLeft()) / full, 0.5, 0.01);

    voice->setVolume(-0.2f);
    EXPECT_FLOAT_EQ(voice->volume(), -0.2f);
    EXPECT_EQ(peakOf(steadyLeft()), 0.0f);
    EXPECT_TRUE(voice->isPlaying());
}

TEST_F(LoopbackAudioDeviceTest, APitchOfZeroOrLessKeepsTheVoiceUsable) {
    auto voice = voiceOf(tone, -1.0f);
    voice->play();
    EXPECT_FLOAT_EQ(voice->pitch(), -1.0f);
    EXPECT_TRUE(voice->isPlaying());
    voice->setPitch(0.0f);
    voice->setPitch(1.0f);
    voice->play();
    EXPECT_GT(rmsOf(steadyLeft()), 0.1);
}

TEST_F(LoopbackAudioDeviceTest, AVoicePlaysForItsClipLengthOverItsPitch) {
    auto voice = voiceOf(test::sineClip("A4", 441.0, 0.5), 2.0f);
    voice->play();
    // Half a second at pitch 2 lasts 0.25 s: still playing after 0.2 s, over after 0.3 s.
    device.renderSeconds(0.2);
    EXPECT_TRUE(voice->isPlaying());
    device.renderSeconds(0.1);
    EXPECT_FALSE(voice->isPlaying());
}

TEST_F(LoopbackAudioDeviceTest, StopSilencesAtOnceAndPlayRestartsFromTheStart) {
    auto voice = voiceOf(tone);
    voice->play();
    device.renderSeconds(0.2);
    voice->stop();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(peakOf(leftOf(device.renderSeconds(0.1))), 0.0f);

    // From the start: the tone begins at a zero crossing going up.
    voice->play();
    // Frame 1 is near sin(0.06) and frame 10 near sin(0.63), so a fresh start rises between them.
    // Going on from where it stopped, 8820 frames or 88.2 periods in, would put the first sample
    // near the peak instead of at zero.
    const std::vector<float> start = leftOf(device.render(20));
    EXPECT_NEAR(start[0], 0.0f, 0.02f);
    EXPECT_GT(start[10], start[1]);
}

TEST_F(LoopbackAudioDeviceTest, AVoiceWithoutAClipMakesNoSound) {
    auto voice = device.createVoice("C1");
    voice->play();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(peakOf(leftOf(device.renderSeconds(0.1))), 0.0f);
}

TEST_F(LoopbackAudioDeviceTest, VoicesShareOneBufferPerClipWhileTheClipLives) {
    std::vector<std::shared_ptr<const AudioClip>> clips = {test::sineClip("C2", 65.4, 0.5),
                                                           test::sineClip("C3", 130.8, 0.5),
                                                           test::sineClip("C4", 261.6, 0.5)};
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 72; ++i) {
        voices.push_back(voiceOf(clips[i % 3]));
    }
    EXPECT_EQ(device.bufferCount(), 3u);

    // The voices and this vector both have to let go of the clips before the buffers can be
    // expected to be gone.
    voices.clear();
    clips.clear();
    EXPECT_EQ(device.bufferCount(), 0u);
}

TEST_F(LoopbackAudioDeviceTest, MoreThanSeventyTwoVoicesSoundTogether) {
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 120; ++i) {
        // All voices start before the next render, so they begin on the same frame and their waves
        // add up.
        voices.push_back(voiceOf(tone, 1.0f, 1.0f / 120.0f));
        voices.back()->play();
    }
    const double level = rmsOf(steadyLeft(0.1));
    for (const auto& voice : voices) {
        EXPECT_TRUE(voice->isPlaying());
    }
    // 120 voices in phase at 1/120 each sound like one at full volume.
    auto single = voiceOf(tone);
    // The 120 voices must go before the single one plays, or the second measurement would hold
    // both.
    voices.clear();
    single->play();
    EXPECT_NEAR(rmsOf(steadyLeft(0.1)) / level, 1.0, 0.01);
}

TEST(LoopbackAudioDeviceTwoTest, TwoDevicesMixTheirOwnVoices) {
    LoopbackAudioDevice first;
    LoopbackAudioDevice second;
    auto low = first.createVoice("A3");
    low->setClip(test::sineClip("A3", 220.0, 1.0));
    auto high = second.createVoice("A5");
    high->setClip(test::sineClip("A5", 880.0, 1.0));
    low->play();
    high->play();

    first.renderSeconds(0.05);
    second.renderSeconds(0.05);
    EXPECT_NEAR(test::pitchOf(leftOf(first.renderSeconds(0.3)), rate, 220.0), 220.0, 0.5);
    EXPECT_NEAR(test::pitchOf(leftOf(second.renderSeconds(0.3)), rate, 880.0), 880.0, 1.0);
}

} // namespace
} // namespace ks

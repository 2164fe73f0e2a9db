/*
 * Checks when a voice of the silent device counts as playing, with time moved by hand in fixed
 * steps. The fixture ties one clock, one device and one voice together; a test gives the voice a
 * clip, plays it, advances some frames and asks whether it still plays.
 */
#include "platform/null/SilentAudioDevice.h"

#include "platform/null/FixedStepTime.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

std::shared_ptr<const AudioClip> clipOf(double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(static_cast<std::size_t>(seconds * clip->sampleRate), 0.0f);
    return clip;
}

// Frames of 0.25 s keep the clock exact.
struct SilentAudioDeviceTest : ::testing::Test {
    // The order matters: the device is built on the clock and the voice comes from the device.
    FixedStepTime time{0.25};
    SilentAudioDevice device{time};
    std::unique_ptr<Voice> voice = device.createVoice("C3");

    void advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            time.advance();
        }
    }
};

TEST_F(SilentAudioDeviceTest, AVoicePlaysForItsClipLengthOverItsPitch) {
    struct Case {
        float pitch;
        int framesPlaying;
    };
    // One second is 4 frames of 0.25 s; pitch 2 halves that to 2 frames and pitch 0.5 doubles it
    // to 8.
    for (const Case& c : {Case{1.0f, 4}, Case{2.0f, 2}, Case{0.5f, 8}}) {
        voice->setClip(clipOf(1.0));
        voice->setPitch(c.pitch);
        voice->play();
        advance(c.framesPlaying - 1);
        EXPECT_TRUE(voice->isPlaying()) << "pitch " << c.pitch;
        advance(1);
        EXPECT_FALSE(voice->isPlaying()) << "pitch " << c.pitch;
    }
}

TEST_F(SilentAudioDeviceTest, KeepsSettingsAsSetAndStopsOnRequest) {
    voice->setClip(clipOf(10.0));
    voice->setVolume(-0.2f);
    voice->setPitch(-1.0f);
    EXPECT_FLOAT_EQ(voice->volume(), -0.2f);
    EXPECT_FLOAT_EQ(voice->pitch(), -1.0f);

    voice->play();
    // Two seconds, well short of the 10 s clip.
    advance(8);
    EXPECT_TRUE(voice->isPlaying());
    voice->stop();
    EXPECT_FALSE(voice->isPlaying());
}

TEST_F(SilentAudioDeviceTest, AVoiceWithoutAClipDoesNotPlay) {
    voice->play();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->clip(), nullptr);
}

} // namespace
} // namespace ks

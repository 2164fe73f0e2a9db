#include "app/SoundOutput.h"

#include "platform/Log.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/openal/OpenAlDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ks {
namespace {

using ::testing::HasSubstr;

// ctest runs these with OpenAL's null output, a real-time device without a
// sound card.
TEST(SoundOutputTest, TheDefaultDeviceIsTheSoundCard) {
    FixedStepTime time;
    LogCapture log;
    auto device = SoundOutput::soundCardOrSilence(time);
    EXPECT_NE(dynamic_cast<OpenAlDevice*>(device.get()), nullptr);
    EXPECT_TRUE(log.errors().empty());
}

// OpenAL reads its settings once a process: the device opens in one of its own.
TEST(SoundOutputTest, TheSoundCardMixesInShortPeriods) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FixedStepTime time;
            SoundOutput::soundCardOrSilence(time);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "update period 5.8 ms");
}

TEST(SoundOutputTest, WithoutADeviceTheAppGoesOnSilentlyWithOneErrorLine) {
    FixedStepTime time;
    LogCapture log;
    auto device = SoundOutput::soundCardOrSilence(time, "no such sound card");

    ASSERT_NE(dynamic_cast<SilentAudioDevice*>(device.get()), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_THAT(log.errors()[0], HasSubstr("no such sound card"));
    EXPECT_NE(device->createVoice("C1"), nullptr);
}

} // namespace
} // namespace ks

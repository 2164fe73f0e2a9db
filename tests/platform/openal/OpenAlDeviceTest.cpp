#include "platform/openal/OpenAlDevice.h"

#include "platform/Log.h"
#include "platform/headless/FixedStepTime.h"
#include "platform/headless/SilentAudioDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// ctest runs these with OpenAL's null output, a real-time device without a
// sound card.
TEST(OpenAlDeviceTest, OpensTheDefaultDeviceAndLogsItsTimingOnce) {
    FixedStepTime time;
    LogCapture log;
    auto device = OpenAlDevice::openOrSilent(time);

    ASSERT_NE(dynamic_cast<OpenAlDevice*>(device.get()), nullptr);
    ASSERT_EQ(log.infos().size(), 1u);
    EXPECT_THAT(log.infos()[0], StartsWith("Sound output '"));
    EXPECT_THAT(log.infos()[0], HasSubstr(" ms, latency "));
    EXPECT_TRUE(log.errors().empty());

    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 72; ++i) {
        voices.push_back(device->createVoice("C1"));
    }
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(44100, 0.1f);
    voices[0]->setClip(clip);
    voices[0]->play();
    EXPECT_TRUE(voices[0]->isPlaying());
}

TEST(OpenAlDeviceTest, WithoutADeviceTheAppGoesOnSilentlyWithOneErrorLine) {
    FixedStepTime time;
    LogCapture log;
    auto device = OpenAlDevice::openOrSilent(time, "no such sound card");

    ASSERT_NE(dynamic_cast<SilentAudioDevice*>(device.get()), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_THAT(log.errors()[0], HasSubstr("no such sound card"));
    EXPECT_NE(device->createVoice("C1"), nullptr);
    EXPECT_THROW(OpenAlDevice("no such sound card"), std::runtime_error);
}

} // namespace
} // namespace ks

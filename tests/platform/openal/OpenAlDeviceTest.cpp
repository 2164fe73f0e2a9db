#include "platform/openal/OpenAlDevice.h"

#include "platform/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// ctest runs these with OpenAL's null output, a real-time device without a
// sound card.
TEST(OpenAlDeviceTest, OpensTheDefaultDeviceAndLogsItsTimingOnce) {
    LogCapture log;
    auto device = std::make_unique<OpenAlDevice>();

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

TEST(OpenAlDeviceTest, ANamedDeviceThatIsNotThereIsAnError) {
    EXPECT_THROW(OpenAlDevice("no such sound card"), std::runtime_error);
}

} // namespace
} // namespace ks

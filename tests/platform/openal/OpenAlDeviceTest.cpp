/*
 * Checks the real-time OpenAL output: what it logs on opening, how it fails, which update period
 * it gets and when its mixer rests. Unlike the loopback tests, these wait on real time. The
 * mixer's state is read from outside, through the clock of the ALC device, and it changes at
 * frameStarted(), so that call has to come between a voice starting or ending and the next look at
 * the clock.
 */
#include "platform/openal/OpenAlDevice.h"

#include "platform/Log.h"
#include "support/TempDir.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace ks {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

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
    EXPECT_THROW(OpenAlDevice({.deviceName = "no such sound card"}), std::runtime_error);
}

// OpenAL reads its settings once a process, so each case opens its device in
// a process of its own and prints the timing line and ALSOFT_CONF after it.
TEST(OpenAlDeviceTest, ThePeriodOptionIsUsedUnlessTheUserNamesASettingsFile) {
    // The threadsafe style starts the test program anew for each case and runs this test up to the
    // case's statement, so no OpenAL settings have been read in that process before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir dir;
    const std::string userFile = dir.file("user.conf");
    std::ofstream(userFile) << "[general]\nperiod_size = 512\n";
    struct Case {
        int periodFrames;
        const char* userSettings;
        const char* expected;
    };
    // At 44100 Hz, 256 frames last 5.8 ms and 512 last 11.6 ms, so the second case shows the
    // user's file winning over the option. A slash after ALSOFT_CONF= means the user's path is
    // still set; none means that opening the device left no setting of its own behind.
    for (const Case& c : {Case{256, nullptr, "update period 5.8 ms.*ALSOFT_CONF=none"},
                          Case{256, userFile.c_str(), "update period 11.6 ms.*ALSOFT_CONF=/"},
                          Case{0, nullptr, "update period 23.3 ms.*ALSOFT_CONF=none"}}) {
        // The inner block closes the device, since std::exit does not destroy local objects. The
        // log is flushed before ALSOFT_CONF is printed because the expected pattern wants them in
        // that order.
        EXPECT_EXIT(
            {
                if (c.userSettings) {
                    ::setenv("ALSOFT_CONF", c.userSettings, 1);
                }
                { OpenAlDevice device(OpenAlDevice::Options{"", c.periodFrames}); }
                Log::flush();
                const char* named = std::getenv("ALSOFT_CONF");
                std::cerr << " ALSOFT_CONF=" << (named ? named : "none") << std::endl;
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), c.expected)
            << c.periodFrames << " frames";
    }
}

// The device's own clock, which stands still while its mixer is paused.
std::int64_t clockOf(ALCdevice* device) {
    ALCint64SOFT nanoseconds = 0;
    // This extension function can be called by name because AL_ALEXT_PROTOTYPES is defined before
    // alext.h is included.
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds;
}

bool clockRunsOver(ALCdevice* device, std::chrono::milliseconds span) {
    const std::int64_t before = clockOf(device);
    std::this_thread::sleep_for(span);
    return clockOf(device) != before;
}

TEST(OpenAlDeviceTest, MixesOnlyWhileAVoicePlays) {
    OpenAlDevice device;
    auto voice = device.createVoice("A4");
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(4410, 0.1f);
    voice->setClip(clip);
    // The device makes its context current.
    ALCdevice* handle = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(alcIsExtensionPresent(handle, "ALC_SOFT_pause_device"));

    // A new device mixes even without a playing voice; the first frameStarted() is what pauses it.
    EXPECT_TRUE(clockRunsOver(handle, 100ms));
    device.frameStarted();
    EXPECT_FALSE(clockRunsOver(handle, 100ms));

    voice->play();
    EXPECT_TRUE(voice->isPlaying());
    device.frameStarted();
    EXPECT_TRUE(clockRunsOver(handle, 50ms));

    // The clip ends by itself; the next frame pauses.
    for (int i = 0; i < 100 && voice->isPlaying(); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(voice->isPlaying());
    EXPECT_TRUE(clockRunsOver(handle, 50ms));
    device.frameStarted();
    EXPECT_FALSE(clockRunsOver(handle, 100ms));
}

} // namespace
} // namespace ks

/*
 * Drives the null audio input by hand: a test plays samples into it, advances its clock and checks
 * how many samples come due. A second test takes the device away and checks that it closes and
 * cannot be opened again.
 */
#include "platform/null/NullAudioInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace ks {
namespace {

TEST(NullAudioInput, ReleasesWhatIsDueInFrameTimeAtTheOpenRate) {
    NullAudioInput input;
    ASSERT_TRUE(input.open("", 1000));
    // Half a second at 2000 Hz is 500 samples at 1000 Hz.
    input.play(std::vector<float>(1000, 0.5f), 2000);
    std::vector<float> read;
    EXPECT_EQ(input.read(read), 0u);
    input.advance(0.1);
    EXPECT_EQ(input.read(read), 100u);
    EXPECT_FLOAT_EQ(input.level(), 0.5f);
    // Half a millisecond is half a sample at 1000 Hz, so the fraction must be kept from one
    // advance to the next to give one sample here.
    input.advance(0.0005);
    input.advance(0.0005);
    EXPECT_EQ(input.read(read), 1u);
    // A second recording joins the first from now on.
    input.play(std::vector<float>(10, 0.25f), 1000);
    input.advance(0.01);
    read.clear();
    EXPECT_EQ(input.read(read), 10u);
    // Overlapping recordings are added: 0.5 + 0.25 = 0.75.
    EXPECT_EQ(read, std::vector<float>(10, 0.75f));
    input.advance(10.0);
    // What is left of the first recording: 500 - 100 - 1 - 10 = 389, however far the clock runs
    // past its end.
    EXPECT_EQ(input.read(read), 389u);
    EXPECT_EQ(input.pending(), 0u);
}

TEST(NullAudioInput, AnUnpluggedDeviceIsGoneAndCannotOpen) {
    NullAudioInput input;
    EXPECT_EQ(input.devices(), std::vector<std::string>{NullAudioInput::deviceName});
    EXPECT_FALSE(input.open("Other microphone", 22050));
    ASSERT_TRUE(input.open(NullAudioInput::deviceName, 22050));
    EXPECT_TRUE(input.isConnected());
    input.setPresent(false);
    EXPECT_FALSE(input.isConnected());
    EXPECT_TRUE(input.devices().empty());
    EXPECT_FALSE(input.open("", 22050));
    EXPECT_FALSE(input.isOpen());
    std::vector<float> read;
    EXPECT_EQ(input.read(read), 0u);
}

} // namespace
} // namespace ks

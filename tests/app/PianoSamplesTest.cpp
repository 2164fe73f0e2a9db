/*
 * Covers piano samples decoded in the background: isSet is true as soon as decoding has been
 * handed over, while get waits for the clips and gives an empty set if decoding threw.
 */
#include "app/screens/PianoSamples.h"

#include "platform/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace ks {
namespace {

using ::testing::HasSubstr;

PianoSamples::Clips oneClip(const char* name) {
    return {std::make_shared<const AudioClip>(AudioClip{name, 1000, std::vector<float>(10)})};
}

TEST(BackgroundPianoSamples, TheFirstScreenThatNeedsThemWaitsForTheDecoding) {
    PianoSamples samples;
    EXPECT_FALSE(samples.isSet());
    samples.decodeInBackground([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return oneClip("C4");
    });
    EXPECT_TRUE(samples.isSet());
    // The 50 ms sleep makes it likely that the decoding is still running here, so get has to wait.
    ASSERT_EQ(samples.get().size(), 1u);
    EXPECT_EQ(samples.get()[0]->name, "C4");
}

TEST(BackgroundPianoSamples, AFailedDecodingIsOneErrorLineAndASilentPiano) {
    LogCapture log;
    PianoSamples samples;
    samples.decodeInBackground(
        []() -> PianoSamples::Clips { throw std::runtime_error("cannot read 'C4.ogg'"); });
    // Asked twice because the failure must be logged once, not at each call.
    EXPECT_TRUE(samples.get().empty());
    EXPECT_TRUE(samples.get().empty());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_THAT(log.errors()[0], HasSubstr("cannot read 'C4.ogg'"));
}

} // namespace
} // namespace ks

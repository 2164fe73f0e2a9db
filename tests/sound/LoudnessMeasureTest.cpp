#include "platform/openal/AudioMeasure.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// The loudness tests of the piano lean on this measure, so it is checked
// against the figures published for it.
TEST(LoudnessMeasureTest, TheKWeightingHasThePublishedCoefficientsAt48kHz) {
    const auto [shelf, highPass] = test::kWeighting(48000);
    constexpr double tolerance = 1e-8;
    const double shelfB[] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    const double shelfA[] = {-1.69065929318241, 0.73248077421585};
    const double highPassA[] = {-1.99004745483398, 0.99007225036621};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(shelf.b[i], shelfB[i], tolerance) << "shelf b" << i;
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(shelf.a[i], shelfA[i], tolerance) << "shelf a" << i + 1;
        EXPECT_NEAR(highPass.a[i], highPassA[i], tolerance) << "high-pass a" << i + 1;
    }
    EXPECT_EQ(highPass.b, (std::array{1.0, -2.0, 1.0}));
}

TEST(LoudnessMeasureTest, AFullScaleSineAt1kHzReadsMinus3Lufs) {
    for (const int rate : {44100, 48000}) {
        const auto tone = test::sineClip("tone", 997.0, 1.0, 1.0f, rate);
        EXPECT_NEAR(test::loudnessOf(tone->samples, rate), -3.01, 0.02) << rate << " Hz";
    }
}

// The filter is designed for the rate it runs at: a tone reads the same at
// 44.1 kHz as at 48 kHz, where the coefficients are the published ones.
TEST(LoudnessMeasureTest, ATonesLoudnessDoesNotDependOnTheSampleRate) {
    for (const double hz : {30.0, 100.0, 1000.0, 4000.0, 12000.0}) {
        const auto at44 = test::sineClip("tone", hz, 1.0, 0.5f, 44100);
        const auto at48 = test::sineClip("tone", hz, 1.0, 0.5f, 48000);
        EXPECT_NEAR(test::loudnessOf(at44->samples, 44100), test::loudnessOf(at48->samples, 48000),
                    0.05)
            << hz << " Hz";
    }
}

} // namespace
} // namespace ks

/*
 * Checks that only a positive, finite dpi is used as it is, and that other values give the
 * fallback.
 */
#include "platform/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ks {
namespace {

TEST(ScreenMetricsTest, AMissingOrMeaninglessDpiFallsBack) {
    EXPECT_EQ(ScreenMetrics::dpiOrFallback(0.0f), ScreenMetrics::kFallbackDpi);
    EXPECT_EQ(ScreenMetrics::dpiOrFallback(-3.0f), ScreenMetrics::kFallbackDpi);
    // NaN compares false with everything, so a check for dpi <= 0 alone would not catch it.
    EXPECT_EQ(ScreenMetrics::dpiOrFallback(std::nanf("")), ScreenMetrics::kFallbackDpi);
    EXPECT_EQ(ScreenMetrics::dpiOrFallback(INFINITY), ScreenMetrics::kFallbackDpi);
    EXPECT_EQ(ScreenMetrics::dpiOrFallback(326.0f), 326.0f);
}

} // namespace
} // namespace ks

/*
 * Passes made-up times to the upload limiter, so that a minute goes by without waiting.
 */
#include "server/UploadRate.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using namespace std::chrono_literals;

TEST(UploadRate, EachAddressHasItsOwnSlidingMinute) {
    UploadRate rate(2);
    const auto start = UploadRate::Clock::time_point{} + 1h;
    EXPECT_TRUE(rate.allow("a", start));
    EXPECT_TRUE(rate.allow("a", start + 10s));
    EXPECT_FALSE(rate.allow("a", start + 20s)) << "the third in a minute";
    EXPECT_TRUE(rate.allow("b", start + 20s)) << "another address";
    EXPECT_FALSE(rate.allow("a", start + 59s));
    // The uploads at 0 s and 10 s filled the limit of 2. At 60 s only the second still counts; the
    // refused tries at 20 s and 59 s never did.
    EXPECT_TRUE(rate.allow("a", start + 60s)) << "the first has left the minute";
    EXPECT_FALSE(rate.allow("a", start + 61s));

    // Zero means no limit.
    UploadRate unlimited(0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(unlimited.allow("a", start));
    }
}

} // namespace
} // namespace ks

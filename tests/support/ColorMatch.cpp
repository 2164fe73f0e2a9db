/*
 * Compares two colours channel by channel, counting a difference equal to the tolerance as a
 * match; a mismatch carries both colours in its message, so the failed expectation shows the
 * values without further output from the test.
 */
#include "support/ColorMatch.h"

#include <cmath>

namespace ks::test {

::testing::AssertionResult sameColor(const Color& actual, const Color& expected, float tolerance) {
    const auto close = [tolerance](float a, float b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "colour " << actual.r << "," << actual.g << "," << actual.b << "," << actual.a
           << " instead of " << expected.r << "," << expected.g << "," << expected.b << ","
           << expected.a;
}

} // namespace ks::test

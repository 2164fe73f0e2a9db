/*
 * Names screen shapes for test output and compares rectangles with half a unit of tolerance, so
 * that rounding in a layout does not fail a test.
 */
#include "support/ScreenChecks.h"

#include "platform/ui/Layout.h"

#include <algorithm>

namespace ks::test {

std::string nameOf(const ScreenShape& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) + "@" +
           std::to_string(static_cast<int>(shape.dpi));
}

std::string testName(const ::testing::TestParamInfo<ScreenShape>& info) {
    std::string name = nameOf(info.param);
    // Test names in GoogleTest may hold only letters, digits and underscores: "1080x2340@420"
    // becomes "1080x2340_420".
    std::replace(name.begin(), name.end(), '@', '_');
    return name;
}

bool overlap(const Rect& a, const Rect& b) {
    const Rect shared = Layout::intersection(a, b);
    return shared.width > 0.5f && shared.height > 0.5f;
}

bool inside(const Rect& inner, const Rect& outer) {
    constexpr float slack = 0.5f;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

} // namespace ks::test

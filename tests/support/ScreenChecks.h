#pragma once

#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::test {

// A screen a layout is checked on: its pixels and density.
struct ScreenShape {
    int width;
    int height;
    float dpi;
};

// As in "1080x2340@420".
std::string nameOf(const ScreenShape& shape);
// The shape's name as a test parameter's name may spell it.
std::string testName(const ::testing::TestParamInfo<ScreenShape>& info);

// Whether two rectangles on the screen share more than a rounding's worth.
bool overlap(const Rect& a, const Rect& b);
// Whether the inner rectangle lies within the outer, to a rounding.
bool inside(const Rect& inner, const Rect& outer);

} // namespace ks::test

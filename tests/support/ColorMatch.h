#pragma once

#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace ks::test {

// A colour read back from 8-bit pixels matches when every channel, alpha
// included, lies within the tolerance (by default one 8-bit step).
::testing::AssertionResult sameColor(const Color& actual, const Color& expected,
                                     float tolerance = 1.5f / 255.0f);

} // namespace ks::test

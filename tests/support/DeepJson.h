#pragma once

#include <string>

namespace ks::test {

// An object nested `levels` deep ({"a":{"a":...0...}}): the shape that
// overflows the stack of a recursive writer or destructor.
inline std::string deeplyNested(int levels) {
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * 6 + 1);
    for (int i = 0; i < levels; ++i) {
        text += "{\"a\":";
    }
    text += '0';
    text.append(static_cast<std::size_t>(levels), '}');
    return text;
}

// The depth of the damaged files that crashed the app at start.
constexpr int crashingDepth = 100'000;

} // namespace ks::test

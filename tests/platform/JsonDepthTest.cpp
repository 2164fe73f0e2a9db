/*
 * Checks that JsonDepth accepts text nested up to 64 levels and refuses anything deeper, counting
 * braces and brackets alike but not those inside strings.
 */
#include "platform/JsonDepth.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

// Builds balanced nesting: nested(2, '[', ']') gives "[[]]".
std::string nested(int levels, char open, char close) {
    return std::string(levels, open) + std::string(levels, close);
}

TEST(JsonDepth, RefusesNestingBeyondTheLimitOnly) {
    struct Case {
        std::string text;
        bool within;
    };
    const Case cases[] = {
        {"{\"notes\":[{\"name\":\"C4\"}]}", true},
        {nested(64, '[', ']'), true},
        {nested(65, '[', ']'), false},
        {"{\"id\":" + nested(100000, '[', ']') + "}", false},
        {std::string(100000, '{'), false},
        // Brackets inside strings, escaped quotes included, are text.
        {"{\"a\":\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"}", true},
        {"", true},
    };
    // Only the first 40 characters go into a failure message, since some texts are 100000 long.
    for (const auto& c : cases) {
        EXPECT_EQ(JsonDepth::withinLimit(c.text), c.within) << c.text.substr(0, 40);
    }
}

} // namespace
} // namespace ks

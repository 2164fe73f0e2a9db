/*
 * Checks the rules by which a repeated request is answered without sending the document again.
 * Dates and tags are tested by themselves first, then the decision that combines them with the two
 * request headers.
 */
#include "server/ConditionalGet.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ConditionalGet, WritesAndReadsTheHttpDateForm) {
    // The example date of the HTTP standard.
    EXPECT_EQ(ConditionalGet::httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(ConditionalGet::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    // Only the one complete form parses; text after it or a dashed date with a two-digit year
    // gives no value.
    for (const char* broken : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 GMT trailing",
                               "Sunday, 06-Nov-94 08:49:37"}) {
        EXPECT_FALSE(ConditionalGet::parseHttpDate(broken)) << broken;
    }
}

TEST(ConditionalGet, TagsTellEveryChangeApart) {
    const std::string tag = ConditionalGet::entityTag("{\"a\": 1}");
    EXPECT_EQ(tag, ConditionalGet::entityTag("{\"a\": 1}"));
    EXPECT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;
    // The variants include a single added space, since the tag stands for the exact bytes, not for
    // the JSON they express.
    for (const char* other : {"{\"a\": 2}", "{\"a\": 1} ", "", "{\"a\":  1}"}) {
        EXPECT_NE(ConditionalGet::entityTag(other), tag) << other;
    }
}

TEST(ConditionalGet, TheTagDecidesAndTheDateOnlyWithoutOne) {
    const std::string tag = "\"abc-1\"";
    const std::time_t modified = 784111777;
    const std::string at = "Sun, 06 Nov 1994 08:49:37 GMT";
    const std::string later = "Sun, 06 Nov 1994 08:49:38 GMT";
    const std::string earlier = "Sun, 06 Nov 1994 08:49:36 GMT";
    const struct {
        std::string ifNoneMatch;
        std::string ifModifiedSince;
        bool current;
    } cases[] = {
        {"", "", false},
        {tag, "", true},
        {"W/" + tag, "", true},
        {"\"x\", " + tag, "", true},
        {"\"x\" ,\t" + tag + " , \"y\"", "", true},
        {"*", "", true},
        {"\"abc\"", "", false},
        {"\"x\"", at, false}, // a stale tag wins over a current date
        {"", at, true},
        {"", later, true},
        {"", earlier, false},
        {"", "not a date", false},
    };
    // A tag matches with a weak "W/" prefix or anywhere in a list, but only as a whole: "abc" does
    // not match "abc-1". An unreadable date counts as no date.
    for (const auto& c : cases) {
        EXPECT_EQ(ConditionalGet::clientIsCurrent(c.ifNoneMatch, c.ifModifiedSince, tag, modified),
                  c.current)
            << "If-None-Match: " << c.ifNoneMatch << ", If-Modified-Since: " << c.ifModifiedSince;
    }
}

} // namespace
} // namespace ks

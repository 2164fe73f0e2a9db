#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ks {
namespace {

TEST(Log, ValuesAreWrittenInTheirShortestExactForm) {
    LogCapture log;
    Log::info("i=", 42, " n=", -7, " f=", 0.1f, " g=", 65.31429f, " w=", 14.0f, " d=", 0.5,
              " b=", true, "/", false, " big=", std::numeric_limits<std::int64_t>::max());
    Log::error("failed ", std::string("x.msc"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.infos()[0],
              "i=42 n=-7 f=0.1 g=65.31429 w=14 d=0.5 b=True/False big=9223372036854775807");
    EXPECT_EQ(log.errors()[0], "failed x.msc");
}

TEST(Log, CaptureEndsWithItsScope) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::info("both");
        EXPECT_TRUE(inner.contains("both"));
    }
    Log::info("outer only");
    EXPECT_EQ(outer.infos(), (std::vector<std::string>{"both", "outer only"}));
}

} // namespace
} // namespace ks

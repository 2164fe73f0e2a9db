/*
 * Checks how log lines are formatted, captured and written to stderr. Most tests read lines back
 * through a LogCapture, which collects them while it is in scope. The LogToStderr tests put a file
 * in place of stderr instead, since they are about when buffered lines really leave the process.
 */
#include "platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

namespace ks {
namespace {

TEST(Log, ValuesAreWrittenInTheirShortestExactForm) {
    LogCapture log;
    Log::info("i=", 42, " n=", -7, " f=", 0.1f, " g=", 65.31429f, " w=", 14.0f, " d=", 0.5,
              " b=", true, "/", false, " big=", std::numeric_limits<std::int64_t>::max());
    Log::error("failed ", std::string("x.msc"));
    ASSERT_EQ(log.lines().size(), 2u);
    // Floats are printed as floats: 0.1f gives 0.1, not the longer digits it would show after
    // widening to double. A whole value such as 14.0f loses its fraction.
    EXPECT_EQ(log.infos()[0],
              "i=42 n=-7 f=0.1 g=65.31429 w=14 d=0.5 b=True/False big=9223372036854775807");
    EXPECT_EQ(log.errors()[0], "failed x.msc");
}

TEST(Log, CaptureEndsWithItsScope) {
    LogCapture outer;
    {
        LogCapture inner;
        // Captures nest: a line reaches both of them, and the outer one keeps collecting after the
        // inner one has ended.
        Log::info("both");
        EXPECT_TRUE(inner.contains("both"));
    }
    Log::info("outer only");
    EXPECT_EQ(outer.infos(), (std::vector<std::string>{"both", "outer only"}));
}

TEST(Log, LinesFromSeveralThreadsAtOnceAreAllKept) {
    constexpr int threadCount = 8;
    constexpr int linesEach = 2000;
    LogCapture log;
    {
        // Each jthread joins in its destructor, so the end of this block waits for all writers and
        // the count below sees 8 * 2000 = 16000 lines.
        std::vector<std::jthread> writers;
        for (int t = 0; t < threadCount; ++t) {
            writers.emplace_back([t] {
                for (int i = 0; i < linesEach; ++i) {
                    Log::info("thread ", t, " line ", i);
                }
            });
        }
    }
    EXPECT_EQ(log.lines().size(), std::size_t{threadCount * linesEach});
}

// Points stderr at a file while it lives, so that what the log has written so
// far can be read back.
class StderrFile {
public:
    // Keeps a second descriptor for the real stderr, through which the destructor restores it.
    StderrFile() : saved_(::dup(STDERR_FILENO)) {
        Log::flush(); // lines of earlier tests go to the real stderr
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrFile() {
        // Lines still buffered must go to the file before stderr is switched back, or they would
        // end up in the real one.
        Log::flush();
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StderrFile(const StderrFile&) = delete;
    StderrFile& operator=(const StderrFile&) = delete;

    std::string written() const {
        std::ifstream in(path_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    test::TempDir dir_;
    // Initialised from dir_, so it has to stay declared after it.
    std::string path_ = dir_.file("stderr.txt");
    int saved_;
};

TEST(LogToStderr, LinesWaitForTheFlushAndAnErrorLineFlushesAtOnce) {
    StderrFile stderrFile;
    Log::info("first");
    Log::info("second");
    EXPECT_EQ(stderrFile.written(), "");
    Log::flush();
    EXPECT_EQ(stderrFile.written(), "I first\nI second\n");
    Log::info("third");
    // The error also pushes out "third", which was waiting before it, so the order is kept.
    Log::error("broken");
    EXPECT_EQ(stderrFile.written(), "I first\nI second\nI third\nE broken\n");
}

TEST(LogToStderr, AFrameOfManyLinesKeepsThemAllInOrder) {
    StderrFile stderrFile;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        Log::info("decreaseSkips ", i);
        expected += "I decreaseSkips " + std::to_string(i) + "\n";
    }
    Log::flush();
    EXPECT_EQ(stderrFile.written(), expected);
}

} // namespace
} // namespace ks

#include "platform/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace ks {
namespace {

// Limits the size of files this process may write while it lives, so that a
// write fails half-way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST(Files, WriteThatFailsHalfWayKeepsTheOldContentAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.file("progress.msm");
    Files::writeText(path, "old content");
    {
        FileSizeLimit limit(64);
        EXPECT_THROW(Files::writeText(path, std::string(4096, 'x')), std::runtime_error);
    }
    EXPECT_EQ(Files::readText(path), "old content");
    EXPECT_EQ(Files::listFiles(dir.path()), std::vector<std::string>{path});
}

TEST(Files, WriteReplacesTheWholeFile) {
    test::TempDir dir;
    const std::string path = dir.file("a.txt");
    Files::writeText(path, "a much longer first content");
    Files::writeBytes(path, {'o', 'k'});
    EXPECT_EQ(Files::readText(path), "ok");
}

TEST(Files, FailuresNameThePath) {
    test::TempDir dir;
    const std::string missing = dir.file("nowhere/x.msc");
    try {
        Files::readText(missing);
        FAIL() << "read of a missing file succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
    }
    EXPECT_THROW(Files::writeText(missing, "x"), std::runtime_error);
}

TEST(Files, ListsAllFilesOrThoseMatchingAPattern) {
    test::TempDir dir;
    for (const char* name : {"m_1.msc", "m_1.msm", "m_22.msm", "tmp.json"}) {
        Files::writeText(dir.file(name), "{}");
    }
    Files::createDirectory(dir.file("sub.msm"));
    EXPECT_EQ(Files::listFiles(dir.path()).size(), 4u);
    EXPECT_EQ(Files::listFiles(dir.path(), "*.msm"),
              (std::vector<std::string>{dir.file("m_1.msm"), dir.file("m_22.msm")}));
    EXPECT_EQ(Files::listFiles(dir.path(), "m_?.ms?").size(), 2u);
    EXPECT_TRUE(Files::directoryExists(dir.file("sub.msm")));
    EXPECT_FALSE(Files::exists(dir.file("sub.msm")));
}

} // namespace
} // namespace ks

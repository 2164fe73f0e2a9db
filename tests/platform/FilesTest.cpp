/*
 * Saves, reads and lists real files in a temporary folder that each test makes for itself. The
 * save tests break a write by a size limit, by killing the process, or by planting something at
 * the temporary name, then check that the target holds one whole content and nothing else stays
 * behind. The read tests check which paths are refused and the wording of the error. Results are
 * read back through Files itself, except where the raw folder contents matter.
 */
#include "platform/Files.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ks {
namespace {

TEST(Files, WriteThatFailsHalfWayKeepsTheOldContentAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.file("progress.msm");
    Files::writeText(path, "old content");
    {
        // 64 lies between the 11 bytes already saved and the 4096 to be written, so the second
        // save starts and then fails. The limit is confined to this block, apart from the checks
        // that follow it.
        test::FileSizeLimit limit(64);
        EXPECT_THROW(Files::writeText(path, std::string(4096, 'x')), std::runtime_error);
    }
    EXPECT_EQ(Files::readText(path), "old content");
    EXPECT_EQ(Files::listFiles(dir.path()), std::vector<std::string>{path});
}

// A child process saves the same file over and over and is killed at some
// point of a save, again and again; then one save runs to its end. Whatever
// the kills left behind must be gone by then.
TEST(Files, SavesKilledHalfWayLeaveNothingBehindAfterTheNextSave) {
    test::TempDir dir;
    const std::string path = dir.file("m_1.msm");
    // One MiB makes a save long enough for a kill to land in the middle of it.
    const std::string big(1 << 20, 'x');
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child has no way out of this loop but the signal, so it does not go on to run
            // the rest of the test.
            for (;;) {
                Files::writeText(path, big);
            }
        }
        // The delay cycles through 2, 3, 4, 5 and 6 ms, so the kills hit different points of a
        // save. SIGKILL cannot be caught, so no cleanup code runs in the child. Waiting for the
        // child ensures that it is gone before the next round or the final save touches the same
        // file.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 5));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    Files::writeText(path, "final");
    EXPECT_EQ(Files::readText(path), "final");
    std::vector<std::string> left;
    // The folder is walked directly instead of through listFiles, so hidden files and subfolders
    // would show up as well.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{path});
}

// Whatever sits at a save's temporary name (a folder, a link that leads
// nowhere or out of the folder) is ours to replace: the save goes through and
// never writes through a link.
TEST(Files, SaveGetsPastWhateverSitsAtItsTemporaryName) {
    namespace fs = std::filesystem;
    // One obstacle: plant creates it at the temporary name, and outside is a file in another
    // folder that must keep its content.
    struct Case {
        const char* what;
        void (*plant)(const fs::path& temporary, const fs::path& outside);
    };
    const Case cases[] = {
        {"a folder with a file in it",
         [](const fs::path& temporary, const fs::path&) {
             // A folder that is not empty cannot be removed or renamed over like a plain file, so
             // the save has to clear its contents too.
             fs::create_directory(temporary);
             Files::writeText((temporary / "inner").string(), "x");
         }},
        {"a dangling link", [](const fs::path& temporary,
                               const fs::path&) { fs::create_symlink("nowhere", temporary); }},
        {"a link out of the folder",
         [](const fs::path& temporary, const fs::path& outside) {
             // Opening this name for writing would follow the link and overwrite the file in the
             // other folder.
             fs::create_symlink(outside, temporary);
         }},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::TempDir elsewhere;
        const std::string path = dir.file("m_three.msm");
        const std::string outside = elsewhere.file("victim");
        Files::writeText(outside, "untouched");
        // The temporary name is the file name with a dot before it and .tmp after it, in the same
        // folder. Should that rule change, the planted thing would stay where it is and the last
        // check of the loop would fail.
        c.plant(fs::path(dir.file(".m_three.msm.tmp")), fs::path(outside));
        EXPECT_NO_THROW(Files::writeText(path, "saved")) << c.what;
        EXPECT_EQ(Files::readText(path), "saved") << c.what;
        EXPECT_EQ(Files::readText(outside), "untouched") << c.what;
        // anythingAt also reports a dangling link, which exists would miss.
        EXPECT_FALSE(Files::anythingAt(dir.file(".m_three.msm.tmp"))) << c.what;
    }
}

TEST(Files, WriteReplacesTheWholeFile) {
    test::TempDir dir;
    const std::string path = dir.file("a.txt");
    Files::writeText(path, "a much longer first content");
    // The second content is shorter on purpose: written over the first without cutting it off, it
    // would read back as "okmuch longer first content".
    Files::writeBytes(path, {'o', 'k'});
    EXPECT_EQ(Files::readText(path), "ok");
    // No bytes (the body of a failed download) leave an empty file.
    Files::writeBytes(path, {});
    EXPECT_EQ(Files::readText(path), "");
}

TEST(Files, FailuresNameThePath) {
    test::TempDir dir;
    // The folder "nowhere" is never created, so reading fails, and so does writing: a save does
    // not create missing parent folders.
    const std::string missing = dir.file("nowhere/x.msc");
    try {
        Files::readText(missing);
        FAIL() << "read of a missing file succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
    }
    EXPECT_THROW(Files::writeText(missing, "x"), std::runtime_error);
}

TEST(Files, FolderAndDanglingLinkAreSomethingButNoReadableFile) {
    test::TempDir dir;
    const std::string folder = dir.file("folder.msm");
    const std::string dangling = dir.file("dangling.msm");
    Files::createDirectory(folder);
    // The link's target is never created, so the name is taken although no file can be reached
    // through it.
    std::filesystem::create_symlink(dir.file("gone"), dangling);
    for (const std::string& path : {folder, dangling}) {
        EXPECT_TRUE(Files::anythingAt(path)) << path;
        EXPECT_FALSE(Files::exists(path)) << path;
        try {
            Files::readText(path);
            ADD_FAILURE() << "read of " << path << " succeeded";
        } catch (const std::runtime_error& error) {
            // rfind with position 0 returns 0 only if the message begins with this text. The
            // reason after the colon differs between a folder and a dangling link, so it is left
            // open.
            EXPECT_EQ(std::string(error.what()).rfind("cannot read " + path + ": ", 0), 0u)
                << error.what();
        }
    }
    EXPECT_FALSE(Files::anythingAt(dir.file("none")));
}

// None of them is waited on or read to its end: the read would never end.
TEST(Files, ReadsOnlyRegularFilesAndNoMoreThanItIsAllowed) {
    test::TempDir dir;
    const std::string pipe = dir.file("pipe.msc");
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string zeros = dir.file("zeros.msc");
    // The link leads to a device that delivers zeros without end, so the kind of file must be
    // judged by the link's target.
    std::filesystem::create_symlink("/dev/zero", zeros);
    const std::string small = dir.file("small.msc");
    Files::writeText(small, "12345");
    const struct {
        std::string path;
        std::size_t maxBytes;
        const char* why;
    } refused[] = {
        {pipe, Files::anySize, "not a regular file"},
        {zeros, Files::anySize, "not a regular file"},
        {small, 4, "larger than 4 bytes"},
    };
    for (const auto& c : refused) {
        try {
            Files::readText(c.path, c.maxBytes);
            ADD_FAILURE() << "read of " << c.path << " succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot read " + c.path + ": " + c.why);
        }
    }
    // The limit is inclusive: 5 bytes pass with a limit of 5, while the same file was refused
    // above with 4.
    EXPECT_EQ(Files::readText(small, 5), "12345");
}

TEST(Files, ListsAllFilesOrThoseMatchingAPattern) {
    test::TempDir dir;
    for (const char* name : {"m_1.msc", "m_1.msm", "m_22.msm", "tmp.json"}) {
        Files::writeText(dir.file(name), "{}");
    }
    // The folder's name matches "*.msm", yet neither the full list nor the filtered one may
    // contain it.
    Files::createDirectory(dir.file("sub.msm"));
    EXPECT_EQ(Files::listFiles(dir.path()).size(), 4u);
    EXPECT_EQ(Files::listFiles(dir.path(), "*.msm"),
              (std::vector<std::string>{dir.file("m_1.msm"), dir.file("m_22.msm")}));
    // Each question mark stands for exactly one character: m_1.msc and m_1.msm match, m_22.msm
    // does not.
    EXPECT_EQ(Files::listFiles(dir.path(), "m_?.ms?").size(), 2u);
    EXPECT_TRUE(Files::directoryExists(dir.file("sub.msm")));
    EXPECT_FALSE(Files::exists(dir.file("sub.msm")));
}

} // namespace
} // namespace ks

#include "platform/Settings.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(Settings, IntegersPersistAcrossInstances) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    {
        Settings settings(path);
        EXPECT_EQ(settings.getInt("isEasyMode", 1), 1);
        EXPECT_FALSE(settings.hasKey("isEasyMode"));
        settings.setInt("isEasyMode", 0);
    }
    Settings again(path);
    EXPECT_EQ(again.getInt("isEasyMode", 1), 0);
}

TEST(Settings, DamagedFileIsReportedAndKeptUntilTheFirstChange) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    Files::writeText(path, "{ not json");
    LogCapture log;
    Settings settings(path);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(settings.getInt("isEasyMode", 1), 1);
    EXPECT_EQ(Files::readText(path), "{ not json");
}

} // namespace
} // namespace ks

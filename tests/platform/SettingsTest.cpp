/*
 * Checks that settings written through one Settings object are read back by a later one on the
 * same path, and what becomes of a file that cannot be used. Each case has a temporary directory
 * of its own: either a first object or a raw write fills the file, then a Settings is opened on
 * it. Where a problem must be reported, the log capture is set up before that object, so that
 * messages from loading are caught as well.
 */
#include "platform/Settings.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "support/DeepJson.h"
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
        // Asking with a default must not store the default.
        EXPECT_FALSE(settings.hasKey("isEasyMode"));
        settings.setInt("isEasyMode", 0);
    }
    Settings again(path);
    EXPECT_EQ(again.getInt("isEasyMode", 1), 0);
}

TEST(Settings, DamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {"{ not json", "parse error"},
        {"[1, 2]", "not a JSON object"},
        // Crashed the app at every start.
        {test::deeplyNested(test::crashingDepth), "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string path = dir.file("settings.json");
        Files::writeText(path, c.text);
        LogCapture log;
        Settings settings(path);
        EXPECT_EQ(settings.getInt("isEasyMode", 1), 1);
        // The damaged file is moved, not copied: its path is free again and the same bytes are
        // found under the new name.
        EXPECT_FALSE(Files::exists(path));
        EXPECT_EQ(Files::readText(path + ".damaged"), c.text);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(c.problem), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find("; kept as " + path + ".damaged"), std::string::npos);

        // Saving starts a fresh file and must leave the kept copy as it was.
        settings.setInt("isEasyMode", 0);
        EXPECT_EQ(Settings(path).getInt("isEasyMode", 1), 0);
        EXPECT_EQ(Files::readText(path + ".damaged"), c.text);
    }
}

TEST(Settings, ValueThatIsNotA32BitIntegerIsReportedAndGivesTheDefault) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    // 4294967296 is 2^32, whose low 32 bits are all 0, so a read that merely cut it down would
    // give 0 and not 7.
    Files::writeText(path, R"({"isEasyMode": 4294967296, "a": -2147483649, "b": 1.5, "c": "0",
                               "d": 18446744073709551615, "min": -2147483648, "max": 2147483647})");
    LogCapture log;
    Settings settings(path);
    for (const char* key : {"isEasyMode", "a", "b", "c", "d"}) {
        EXPECT_EQ(settings.getInt(key, 7), 7) << key;
    }
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(settings.getInt("min", 7), -2147483647 - 1);
    EXPECT_EQ(settings.getInt("max", 7), 2147483647);
    // A text is a text setting, not a faulty number.
    EXPECT_EQ(settings.getText("c", ""), "0");
    // Five keys gave the default but only four are reported, as "c" holds a text. The report on
    // "a" comes first although "isEasyMode" stands first in the file and is read first.
    ASSERT_EQ(log.errors().size(), 4u);
    EXPECT_EQ(log.errors()[0],
              "settings file " + path +
                  R"(: "a" is not a 32-bit integer (-2147483649); its default is used)");
}

TEST(Settings, TextsAndIntegersAreKeptTogether) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    {
        Settings settings(path);
        settings.setInt("isEasyMode", 0);
        settings.setText("midiFolder", "/home/l\u00e9a/Music \"old\"");
    }
    const Settings settings(path);
    EXPECT_EQ(settings.getInt("isEasyMode", 1), 0);
    EXPECT_EQ(settings.getText("midiFolder", ""), "/home/l\u00e9a/Music \"old\"");
    EXPECT_EQ(settings.getText("missing", "none"), "none");
}

} // namespace
} // namespace ks

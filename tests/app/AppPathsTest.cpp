/*
 * Checks which folders AppPaths chooses, and how it moves files out of an old folder, on real
 * files below a temporary directory. The fixture points the three XDG variables there before each
 * test body runs, and a test that needs other values sets them in a narrower scope. The move is
 * run several times in a row on the same files, so the order of those steps matters.
 */
#include "app/AppPaths.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using test::ScopedEnvironment;

// The learner's folders, each in a base directory of its own below a temporary folder.
class AppPathsTest : public ::testing::Test {
protected:
    // The order of these members matters: the paths are built from dir and the variables from the
    // paths. Destruction runs the other way, so the variables' objects go before the strings and
    // the folder.
    test::TempDir dir;
    const std::string config = dir.file("config");
    const std::string data = dir.file("data");
    const std::string state = dir.file("state");
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", config.c_str()};
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.c_str()};
    ScopedEnvironment stateHome{"XDG_STATE_HOME", state.c_str()};
    AppOptions defaults;
};

TEST_F(AppPathsTest, TheLearnersFilesGoToTheXdgPlacesOrAllToTheDataDir) {
    EXPECT_EQ(AppPaths::dataDirectory(defaults), data + "/keysprout");
    EXPECT_EQ(AppPaths::settingsFile(defaults), config + "/keysprout/settings.json");
    // The test never makes this folder itself; asking for the paths above is what creates it.
    EXPECT_TRUE(Files::directoryExists(config + "/keysprout"));
    EXPECT_EQ(AppPaths::logFile(), state + "/keysprout/keysprout.log");
    const std::string footer = AppPaths::helpFooter();
    for (const std::string& place :
         {config + "/keysprout/settings.json", data + "/keysprout", state + "/keysprout"}) {
        EXPECT_NE(footer.find(place), std::string::npos) << place << " in:\n" << footer;
    }

    // A data directory that was given is used as it is, with no "keysprout" added, and takes in
    // the settings as well.
    AppOptions oneFolder;
    oneFolder.dataDirectory = dir.file("mine");
    EXPECT_EQ(AppPaths::dataDirectory(oneFolder), dir.file("mine"));
    EXPECT_EQ(AppPaths::settingsFile(oneFolder), dir.file("mine") + "/settings.json");
}

TEST_F(AppPathsTest, ARelativeBaseDirectoryIsIgnoredForTheOneBelowHome) {
    // Set after the fixture's value, so this one is in force for the call below.
    ScopedEnvironment relative{"XDG_CONFIG_HOME", "config"};
    ScopedEnvironment home{"HOME", dir.path().c_str()};
    EXPECT_EQ(AppPaths::settingsFile(defaults), dir.path() + "/.config/keysprout/settings.json");
}

TEST_F(AppPathsTest, TheOldFolderIsMovedOnceAndNothingIsOverwritten) {
    // The old folder lies inside the new one, so moving means going up one level, except for the
    // settings, which go to the config folder.
    const std::string old = data + "/keysprout/keysprout";
    Files::createDirectory(old + "/Music");
    Files::writeText(old + "/Music/m_piece.msc", "piece");
    Files::writeText(old + "/piece.msm", "old progress");
    Files::writeText(old + "/settings.json", "{\"keyNames\": 1}");
    // The same name is already at the destination, which makes piece.msm the one file that can't
    // move.
    Files::writeText(data + "/keysprout/piece.msm", "newer progress");

    LogCapture log;
    AppPaths::moveOldFolder(defaults);
    EXPECT_EQ(Files::readText(data + "/keysprout/Music/m_piece.msc"), "piece");
    EXPECT_EQ(Files::readText(config + "/keysprout/settings.json"), "{\"keyNames\": 1}");
    EXPECT_EQ(Files::readText(data + "/keysprout/piece.msm"), "newer progress");
    EXPECT_EQ(Files::readText(old + "/piece.msm"), "old progress") << "kept where it was";
    EXPECT_TRUE(log.contains("Moving the app's files from " + old + " to " + data +
                             "/keysprout (settings to " + config + "/keysprout)"));
    EXPECT_TRUE(log.contains("Kept " + old + "/piece.msm: " + data +
                             "/keysprout/piece.msm is there already"));

    // With the conflict out of the way nothing has to be kept, so the second run can remove the
    // old folder. The third finds no old folder; the log is cleared first so that only its own
    // lines would count.
    Files::remove(old + "/piece.msm");
    AppPaths::moveOldFolder(defaults);
    EXPECT_FALSE(Files::anythingAt(old)) << "the emptied folder goes";
    log.clear();
    AppPaths::moveOldFolder(defaults);
    EXPECT_TRUE(log.lines().empty()) << "once only";
}

TEST_F(AppPathsTest, ADataDirLeavesTheOldFolderAlone) {
    const std::string old = data + "/keysprout/keysprout";
    // The folder is one that would be moved under the default options, so only the data directory
    // can be what stops it.
    Files::createDirectory(old);
    Files::writeText(old + "/settings.json", "{}");
    AppOptions oneFolder;
    oneFolder.dataDirectory = dir.file("mine");
    AppPaths::moveOldFolder(oneFolder);
    EXPECT_TRUE(Files::exists(old + "/settings.json"));
}

// The tests run from the build tree: nothing is installed beside them.
TEST_F(AppPathsTest, TheShippedFilesComeFromKeysproutDataDirElseTheSourceTree) {
    {
        ScopedEnvironment unset{"KEYSPROUT_DATA_DIR", nullptr};
        EXPECT_EQ(AppPaths::findShareDirectory(), KS_SOURCE_DIR);
    }
    const std::string share = dir.file("share");
    Files::createDirectory(share + "/assets");
    {
        // The folder has assets/ but not catalogue/ yet; one without the other is passed over for
        // the source tree.
        ScopedEnvironment half{"KEYSPROUT_DATA_DIR", share.c_str()};
        EXPECT_EQ(AppPaths::findShareDirectory(), KS_SOURCE_DIR) << "no catalogue/ there";
    }
    // Both subfolders now exist and are still empty: their presence is enough for the folder to be
    // chosen.
    Files::createDirectory(share + "/catalogue");
    ScopedEnvironment whole{"KEYSPROUT_DATA_DIR", share.c_str()};
    EXPECT_EQ(AppPaths::findShareDirectory(), share);
    EXPECT_NE(AppPaths::missingShareDirectoryLine().find(share), std::string::npos);
}

} // namespace
} // namespace ks

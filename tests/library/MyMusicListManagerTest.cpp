/*
 * Checks how the learner's stored progress is listed and how a random piece is drawn from it. Each
 * test builds a manager on a headless engine, writes progress files straight into the store and
 * reads them back through the manager, which looks at the folder anew on each call.
 */
#include "library/MyMusicListManager.h"
#include "data/FileParser.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ks {
namespace {

class MyMusicListManagerTest : public ::testing::Test {
protected:
    std::string store() const { return Files::join(headless.dataDirectory(), "Music"); }
    // Writes only the progress file, without any music file beside it: the manager's list is made
    // from the .msm files alone.
    void storeProgress(const std::string& id, int progress) const {
        FileParser::saveMeta({id, "A", "N", progress, 0, 0},
                             Files::join(store(), "m_" + id + ".msm"));
    }

    test::HeadlessEngine headless;
};

TEST_F(MyMusicListManagerTest, CreatesTheStoreAndGivesHarmlessResultsWhenItIsEmptyOrGone) {
    const MyMusicListManager manager(headless.engine(), "given");
    EXPECT_EQ(manager.dataDirectoryPath, "given");
    EXPECT_EQ(manager.musicPath, store());
    EXPECT_TRUE(Files::directoryExists(store()));
    EXPECT_TRUE(manager.getMyMusicProgress().empty());
    EXPECT_EQ(manager.getRandomMyMusic(), MusicMeta{});

    // The manager made the folder when it was built. Removing it afterwards shows that later calls
    // cope with a missing folder too.
    std::filesystem::remove_all(store());
    EXPECT_TRUE(manager.getMyMusicProgress().empty());
    EXPECT_EQ(manager.getRandomMyMusic(), MusicMeta{});
}

TEST_F(MyMusicListManagerTest, ReadsEveryProgressFileAndADamagedOneAsFresh) {
    const MyMusicListManager manager(headless.engine(), "");
    storeProgress("1", 4);
    storeProgress("2", 9);
    // Cut-off JSON still takes its place in the list, as a default record with one error logged.
    // The .msc file written next must not add a fourth entry.
    Files::writeText(Files::join(store(), "m_3.msm"), "[1, 2");
    Files::writeText(Files::join(store(), "m_1.msc"), "{}");
    LogCapture log;
    const auto progress = manager.getMyMusicProgress();
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0].progress, 4);
    EXPECT_EQ(progress[1].progress, 9);
    EXPECT_EQ(progress[2], MusicMeta{});
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(MyMusicListManagerTest, TheRandomPieceIsDrawnFromAllButTheLast) {
    MyMusicListManager manager(headless.engine(), "");
    std::vector<std::pair<int, int>> ranges;
    int pick = 0;
    // Records the bounds of each draw and returns the index chosen by the test.
    manager.randomRange = [&](int min, int max) {
        ranges.emplace_back(min, max);
        return pick;
    };
    storeProgress("1", 5);
    EXPECT_EQ(manager.getRandomMyMusic().progress, 5) << "a single file is always that file";
    storeProgress("2", 6);
    storeProgress("3", 7);
    pick = 1;
    EXPECT_EQ(manager.getRandomMyMusic().progress, 6);
    // The upper bound is exclusive. One file asks for {0, 0} and three ask for {0, 2}, so only the
    // indices 0 and 1 can come up.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}}));

    // Takes the default generator back from a fresh manager, so the 50 draws test the real range:
    // the last file, with progress 7, must not turn up.
    manager.randomRange = MyMusicListManager(headless.engine(), "").randomRange;
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(manager.getRandomMyMusic().progress, 7);
    }
}

} // namespace
} // namespace ks

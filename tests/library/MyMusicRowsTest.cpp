#include "lesson/GameManager.h"
#include "library/LibraryScene.h"
#include "library/PieceRemoval.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace ks {
namespace {

using test::LibraryScene;
using Labels = std::vector<std::string>;

MusicMeta progressOf(const std::string& id, const std::string& author, const std::string& name,
                     int progress, int isDone = 0) {
    return {id, author, name, progress, 0, isDone};
}

// The learner's own rows on the library screen: how far along each piece
// is, and taking a piece out of them.
class MyMusicRowsTest : public ::testing::Test {
protected:
    // Stores a piece of ten notes, with its note count as the store keeps it.
    void storeTenNotes(const MusicMeta& meta) {
        scene.storePiece(meta.id, meta, LibraryScene::pieceText(10));
        Files::writeText(scene.stored("m_" + meta.id + ".notes"), "10");
    }
    const Text& progressLabel(const std::string& row) { return *scene.row(row).progressText; }
    const Object& bar(const std::string& row) { return *scene.row(row).progressBar; }
    float fill(const std::string& row) { return scene.row(row).progressFill->rect.anchorMax.x; }
    // The files of the store, each with its text.
    std::map<std::string, std::string> storeFiles() const {
        std::map<std::string, std::string> files;
        for (const std::string& path : Files::listFiles(scene.musicDir())) {
            files[path] = Files::readText(path);
        }
        return files;
    }

    LogCapture log;
    LibraryScene scene;
};

TEST_F(MyMusicRowsTest, EachOwnRowShowsItsShareOfTheNotesOrThatItIsLearned) {
    storeTenNotes(progressOf("new", "Bach", "New", 1));
    storeTenNotes(progressOf("half", "Bach", "Half", 6));
    storeTenNotes(progressOf("done", "Bach", "Done", 11, 1));
    scene.storePiece("oldDone", progressOf("oldDone", "Bach", "Old done", 4, 1));
    scene.web->answer(
        LibraryScene::catalogueUrl(),
        {200, LibraryScene::catalogue({LibraryScene::entry("half", "Bach", "Half")})});
    scene.enter();

    const struct {
        const char* row;
        const char* label;
        float fill;
    } rows[] = {
        {"Bach  New", "0 %", 0.0f},
        {"Bach  Half", "50 %", 0.5f},
        {"Bach  Done", "Learned", 1.0f},
        // Stored before note counts were kept, but marked learned.
        {"Bach  Old done", "Learned", 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(progressLabel(row.row).text, row.label);
        EXPECT_TRUE(progressLabel(row.row).object().activeSelf());
        EXPECT_TRUE(bar(row.row).activeSelf());
        EXPECT_FLOAT_EQ(fill(row.row), row.fill);
    }
    // The catalogue's row of a stored piece shows no progress.
    EXPECT_FALSE(progressLabel("Bach - Half").object().activeSelf());
    EXPECT_FALSE(bar("Bach - Half").activeSelf());
    // Nothing but the progress records and the counts was read for it.
    EXPECT_TRUE(log.errors().empty());
}

// A piece stored before the counts were kept has its notes counted once,
// off the frame, after the list shows; one that cannot be read says so.
TEST_F(MyMusicRowsTest, APieceWithoutANoteCountIsCountedOnceTheListShows) {
    scene.storePiece("old", progressOf("old", "Bach", "Old", 4), LibraryScene::pieceText(10));
    scene.storePiece("broken", progressOf("broken", "Bach", "Broken", 2), "{not music");
    scene.web->answer(LibraryScene::catalogueUrl(), {200, LibraryScene::catalogue({})});
    scene.enter();
    ASSERT_TRUE(scene.runUntil([&] { return progressLabel("Bach  Old").text == "30 %"; }));
    EXPECT_FLOAT_EQ(fill("Bach  Old"), 0.3f);
    EXPECT_EQ(Files::readText(scene.stored("m_old.notes")), "10");
    EXPECT_FALSE(progressLabel("Bach  Broken").object().activeSelf());
    EXPECT_FALSE(bar("Bach  Broken").activeSelf());
    EXPECT_FALSE(Files::anythingAt(scene.stored("m_broken.notes")));
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Note count of \"broken\" unknown: ")) << errors[0];

    // Counted once: the next visit reads the count, not the music.
    Files::writeText(scene.stored("m_old.msc"), "{no longer read");
    scene.enter();
    EXPECT_TRUE(scene.runUntil([&] { return log.errors().size() == 2; }))
        << "the broken piece is tried again";
    EXPECT_EQ(progressLabel("Bach  Old").text, "30 %");
    EXPECT_EQ(log.errors().size(), 2u) << "nothing of the counted one";
}

TEST_F(MyMusicRowsTest, AnOwnPieceWithoutAnAuthorIsNamedByItsTitleAlone) {
    scene.storePiece("scale", progressOf("scale", "", "My Scale", 1));
    scene.web->answer(LibraryScene::catalogueUrl(), {200, LibraryScene::catalogue({})});
    scene.enter();
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "My Scale", "Available musics"}));
    scene.tap(scene.row("My Scale").secondButton);
    EXPECT_EQ(GameManager::musicName, "My Scale");
}

TEST_F(MyMusicRowsTest, ARemovedPieceCanBeBroughtBackUntilTheScreenIsLeft) {
    storeTenNotes(progressOf("ode", "Beethoven", "Ode", 6));
    storeTenNotes(progressOf("minuet", "Bach", "Minuet", 3));
    scene.web->answer(
        LibraryScene::catalogueUrl(),
        {200, LibraryScene::catalogue({LibraryScene::entry("ode", "Beethoven", "Ode")})});
    scene.enter();
    const auto stored = storeFiles();
    ASSERT_EQ(stored.size(), 6u);
    // Only own rows offer the removal.
    EXPECT_FALSE(scene.row("Beethoven - Ode").removeButton->object().activeSelf());

    // Asked first; cancelling keeps everything.
    scene.tap(scene.row("Beethoven  Ode").removeButton);
    ASSERT_TRUE(scene.visible("confirmRemoval"));
    EXPECT_EQ(scene.engine().root().find("confirmText")->getComponent<Text>()->text,
              "Remove \u201cBeethoven  Ode\u201d from My musics?");
    scene.tap("cancelRemove");
    EXPECT_FALSE(scene.visible("confirmRemoval"));
    EXPECT_EQ(storeFiles(), stored);

    scene.tap(scene.row("Beethoven  Ode").removeButton);
    scene.tap("confirmRemove");
    EXPECT_FALSE(scene.visible("confirmRemoval"));
    EXPECT_EQ(scene.labels(),
              (Labels{"My musics", "Bach  Minuet", "Available musics", "Beethoven - Ode"}))
        << "the catalogue's row stays";
    for (const char* file : {"m_ode.msc", "m_ode.msm", "m_ode.notes"}) {
        EXPECT_FALSE(Files::anythingAt(scene.stored(file))) << file;
    }
    ASSERT_TRUE(scene.visible("undoBar"));
    EXPECT_EQ(scene.engine().root().find("undoText")->getComponent<Text>()->text,
              "Removed \u201cBeethoven  Ode\u201d");

    scene.tap("undoRemove");
    EXPECT_FALSE(scene.visible("undoBar"));
    EXPECT_EQ(storeFiles(), stored) << "every file back as it was";
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "Bach  Minuet", "Beethoven  Ode",
                                      "Available musics", "Beethoven - Ode"}));
    EXPECT_EQ(progressLabel("Beethoven  Ode").text, "50 %");

    // Leaving the screen deletes what was removed, and only that.
    scene.tap(scene.row("Bach  Minuet").removeButton);
    scene.tap("confirmRemove");
    scene.tap(scene.row("Beethoven  Ode").secondButton);
    ASSERT_EQ(scene.engine().screenName(), "Game");
    std::map<std::string, std::string> left = stored;
    std::erase_if(
        left, [](const auto& file) { return file.first.find("m_minuet.") != std::string::npos; });
    EXPECT_EQ(storeFiles(), left);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(MyMusicRowsTest, ARemovalThatFailsKeepsEveryFileAndSaysWhy) {
    storeTenNotes(progressOf("ode", "Beethoven", "Ode", 6));
    scene.web->answer(LibraryScene::catalogueUrl(), {200, LibraryScene::catalogue({})});
    scene.enter();
    const auto stored = storeFiles();
    // The progress file's place to be set aside is taken by a folder with a
    // file in it: the music file has moved already when that move fails.
    const std::string blocker = scene.stored(".m_ode.msm.removed.tmp");
    std::filesystem::create_directory(blocker);
    Files::writeText(blocker + "/keep", "x");

    scene.tap(scene.row("Beethoven  Ode").removeButton);
    scene.tap("confirmRemove");
    EXPECT_EQ(storeFiles(), stored);
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "Beethoven  Ode", "Available musics"}));
    EXPECT_FALSE(scene.visible("undoBar"));
    ASSERT_TRUE(scene.visible("dialog"));
    EXPECT_EQ(scene.message->textComponent->text, PieceRemoval::notRemovedText);
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Piece not removed: \"ode\": ")) << errors[0];
}

} // namespace
} // namespace ks

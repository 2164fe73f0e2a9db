/*
 * Drives the library screen as a learner would and checks what it shows, stores, fetches and logs.
 * A test first stores pieces and scripts the web's answers, then enters the screen, taps buttons
 * and lets frames pass, since a scripted reply arrives only after its number of polls. Results are
 * read from the row labels, the files of the store, the captured log and the static fields through
 * which GameManager and MusicEditorManager receive a piece. Tests that walk through a table of
 * failures build a new scene for each case, so nothing carries over on the screen or in the store.
 */
#include "editor/MusicEditorManager.h"
#include "lesson/GameManager.h"
#include "library/CatalogueFeed.h"
#include "library/LibraryScene.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace ks {
namespace {

using test::LibraryScene;
using test::Reply;
using Labels = std::vector<std::string>;

// Progress 1 is what a newly stored piece starts with, so the default describes a fresh record.
MusicMeta meta(const std::string& id, const std::string& author, const std::string& name,
               int progress = 1) {
    return {id, author, name, progress, 0, 0};
}

// Compares beginnings only, because the lines go on with details such as a path. Counting them
// also shows a line logged twice.
int linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

class ServerMusicManagerTest : public ::testing::Test {
protected:
    // Sets the answer of the regular address only; a test that turns test mode on has to script
    // testCatalogueUrl() itself. The second package is there to show that the screen leaves it
    // out.
    void catalogue(const std::vector<ServerMusic>& first,
                   const std::vector<ServerMusic>& second = {}) {
        scene.web->answer(LibraryScene::catalogueUrl(),
                          {200, LibraryScene::catalogue(first, second)});
    }
    void switchTestModeOn() {
        // The loop taps once more than pressCount, since that many presses alone change nothing.
        // The two frames afterwards let a test catalogue with the default of one frame arrive and
        // the list be rebuilt.
        for (int i = 0; i <= LibraryScene::pressCount; ++i) {
            scene.tap("onTestMode");
        }
        scene.frames(2);
    }
    bool testButtonShown(const std::string& label) {
        return scene.row(label).test->object().activeInHierarchy();
    }

    // Declared before the scene, so it is capturing while the scene is built and until after the
    // scene is destroyed.
    LogCapture log;
    LibraryScene scene;
};

TEST_F(ServerMusicManagerTest, ListsOwnPiecesThenTheFirstPackageAndTestModeAddsTestEntries) {
    // The stored piece and entry 1 share author and name. Own rows join the two with two spaces
    // and catalogue rows with " - ", which is how the labels tell them apart.
    scene.storePiece("42", meta("42", "Bach", "Minuet"));
    const std::vector<ServerMusic> entries = {LibraryScene::entry("1", "Bach", "Minuet"),
                                              LibraryScene::entry("2", "Tester", "Probe", 1),
                                              LibraryScene::entry("3", "", "Ode")};
    catalogue(entries, {LibraryScene::entry("9", "Later", "Package")});
    // Six frames keep the test catalogue on its way long enough to see that the old list stays
    // meanwhile.
    scene.web->answer(LibraryScene::testCatalogueUrl(), {200, LibraryScene::catalogue(entries), 6});
    scene.enter();

    // Entry 2 is missing because its isTest is 1, and entry 9 because it is in the second package.
    // Entry 3 has no author and shows its name alone.
    EXPECT_EQ(scene.labels(),
              (Labels{"My musics", "Bach  Minuet", "Available musics", "Bach - Minuet", "Ode"}));
    EXPECT_FALSE(scene.visible("objectToHideOnDownload"));
    EXPECT_EQ(scene.web->requested(), Labels{LibraryScene::catalogueUrl()});
    EXPECT_TRUE(log.contains("musicPath=" + scene.musicDir()));
    EXPECT_TRUE(log.contains(LibraryScene::catalogueUrl()));
    EXPECT_FALSE(testButtonShown("Bach  Minuet"));
    EXPECT_FALSE(testButtonShown("Ode"));

    // The info dialog covers the title: a press there is no test-mode press.
    scene.tap("showEmailDialog");
    scene.tap("onTestMode");
    EXPECT_TRUE(scene.visible("dialog"));
    scene.tap("onOk");
    for (int i = 0; i < LibraryScene::pressCount; ++i) {
        scene.tap("onTestMode");
    }
    EXPECT_EQ(scene.web->requested().size(), 1u) << "as many presses as the count change nothing";
    scene.tap("onTestMode");
    EXPECT_TRUE(ServerMusicManager::isTestMode);
    EXPECT_EQ(scene.web->requested().back(), LibraryScene::testCatalogueUrl());
    EXPECT_EQ(scene.labels().size(), 5u) << "the shown list stays until the test catalogue came";
    scene.frames(6);
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "Bach  Minuet", "Available musics",
                                      "Bach - Minuet", "TEST Tester - Probe", "Ode"}));
    EXPECT_TRUE(testButtonShown("Bach - Minuet"));
    EXPECT_TRUE(testButtonShown("TEST Tester - Probe"));
    EXPECT_FALSE(testButtonShown("Bach  Minuet"));

    // With test mode on, a single press is enough to ask for the test catalogue again.
    scene.tap("onTestMode");
    EXPECT_EQ(scene.web->requestsOf(LibraryScene::testCatalogueUrl()), 2);

    // Test mode outlives the screen.
    scene.engine().loadScreen("Game");
    scene.frames(2);
    // isTestMode is static, so the new screen asks for the test catalogue without any press. That
    // is the third request, and the list has its six labels again.
    scene.enter();
    scene.frames(6);
    EXPECT_EQ(scene.web->requestsOf(LibraryScene::testCatalogueUrl()), 3);
    EXPECT_EQ(scene.labels().size(), 6u);
}

// A catalogue whose text is larger than is read in a frame is read on a
// worker and shows whole at once; a list asked for while it is read wins.
TEST_F(ServerMusicManagerTest, ALargeCatalogueIsReadOnAWorkerAndShowsWhole) {
    std::vector<ServerMusic> entries;
    Labels titles{"My musics", "Available musics"};
    std::size_t text = 0;
    // Adds entries until their text passes the size that is still read at once. The text is built
    // again only at every 64th entry, because doing so for each one would make the loop's cost
    // grow with the square of the count.
    for (int i = 0; text <= CatalogueFeed::readAtOnceBytes; ++i) {
        entries.push_back(LibraryScene::entry(std::to_string(i), "Composer", std::to_string(i)));
        titles.push_back("Composer - " + std::to_string(i));
        if (i % 64 == 0) {
            text = LibraryScene::catalogue(entries).size();
        }
    }
    catalogue(entries);
    const std::vector<ServerMusic> shortList(entries.begin(), entries.begin() + 5);
    scene.web->answer(LibraryScene::testCatalogueUrl(), {200, LibraryScene::catalogue(shortList)});
    scene.engine().loadScreen("ServerMusic");
    scene.frames(1);
    // The worker takes real time and not a fixed number of frames, so the test waits for the
    // footer to go instead of counting.
    ASSERT_TRUE(scene.runUntil([&] { return !scene.visible("objectToHideOnDownload"); }));
    EXPECT_EQ(scene.labels(), titles);

    // Reloaded, and the test catalogue's list asked for while the large one is read.
    scene.engine().loadScreen("ServerMusic");
    scene.frames(2);
    // The large catalogue must still be in work at this point; otherwise the next call would not
    // compete with it and the test would prove nothing.
    ASSERT_TRUE(scene.visible("objectToHideOnDownload"));
    scene.manager->adctionShowTests();
    ASSERT_TRUE(scene.runUntil([&] { return !scene.visible("objectToHideOnDownload"); }));
    // Gives the worker at least 200 ms of real time, with frames in between, to deliver its
    // outdated list. If that were not dropped, it would replace the short one here.
    for (int i = 0; i < 20; ++i) {
        scene.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The two headings and the five entries of the short list: seven labels.
    EXPECT_EQ(scene.labels(), Labels(titles.begin(), titles.begin() + 2 + 5));
}

TEST_F(ServerMusicManagerTest, TitlesJoinAuthorAndNameAndMarkTestEntries) {
    struct Case {
        const char* author;
        const char* name;
        int isTest;
        const char* title;
    };
    // Any isTest other than 0 marks the entry, even -3. The separator appears only between two
    // parts that are both there, so a missing author or name leaves no stray dash.
    const Case cases[] = {
        {"Bach", "Minuet", 0, "Bach - Minuet"},
        {"", "Minuet", 0, "Minuet"},
        {"Bach", "", 0, "Bach"},
        {"", "", 0, ""},
        {"Bach", "Minuet", 1, "TEST Bach - Minuet"},
        {"", "Minuet", -3, "TEST Minuet"},
        {"Bach", "", 2, "TEST Bach"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerMusicManager::getTitle({"1", c.author, c.name, "", "u", c.isTest}),
                  c.title);
    }
}

TEST_F(ServerMusicManagerTest, OwnRowsComeFromProgressFilesAndOpenTheSameFilesAsTheCatalogueRow) {
    // Progress 5 differs from the 1 of a fresh record, so a progress file written anew by mistake
    // would be noticed.
    scene.storePiece("42", meta("42", "Bach", "Minuet", 5));
    // Without a progress file, or with a damaged one, a row is named from its
    // music file, and the new record keeps the names for the lesson's saves.
    const auto named = [](const std::string& author, const std::string& name) {
        MusicData music = LibraryScene::piece(2);
        music.author = author;
        music.name = name;
        return FileParser::musicToJson(music);
    };
    scene.storePiece("7", std::nullopt, named("Satie", "Gymnopedie"));
    scene.storePiece("8", std::nullopt, named("Ravel", "Bolero"));
    // Cut-off JSON in place of a record. The names then have to come from the music file, as for
    // piece 7, which has no progress file at all.
    Files::writeText(scene.stored("m_8.msm"), "{broken");
    catalogue({LibraryScene::entry("42", "Bach", "Minuet")});
    scene.enter();

    // The rows follow the file names compared as text, so m_42 comes before m_7 and m_8 although
    // 42 is the largest number.
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "Bach  Minuet", "Satie  Gymnopedie",
                                      "Ravel  Bolero", "Available musics", "Bach - Minuet"}));
    // The unreadable record is kept under a new name before a fresh one takes its place, so its
    // content is not lost.
    EXPECT_TRUE(Files::exists(scene.stored("m_8.msm.damaged")));
    EXPECT_EQ(scene.row("Satie  Gymnopedie").id, "7");
    EXPECT_EQ(FileParser::loadMeta(scene.stored("m_7.msm")), meta("7", "Satie", "Gymnopedie"));
    EXPECT_EQ(FileParser::loadMeta(scene.stored("m_8.msm")), meta("8", "Ravel", "Bolero"));
    scene.tap(scene.row("Ravel  Bolero").secondButton);
    EXPECT_EQ(GameManager::musicName, "Ravel  Bolero");
    scene.enter();

    // The catalogue's entry has the id of a stored piece. Its lesson button must use the stored
    // files: no request goes out and the progress file keeps its exact text.
    const std::string progressBefore = Files::readText(scene.stored("m_42.msm"));
    scene.tap(scene.row("Bach - Minuet").secondButton);
    EXPECT_EQ(scene.engine().screenName(), "Game");
    EXPECT_EQ(scene.web->requestsOf(LibraryScene::pieceUrl("42")), 0);
    EXPECT_EQ(Files::readText(scene.stored("m_42.msm")), progressBefore);
    EXPECT_EQ(GameManager::musicFile, scene.stored("m_42.msc"));
    EXPECT_EQ(GameManager::musicMetaFile, scene.stored("m_42.msm"));
    // The name has the two spaces of the own row even though the catalogue's row was tapped.
    EXPECT_EQ(GameManager::musicName, "Bach  Minuet");

    scene.enter();
    // Clears what the first opening left in GameManager's static fields, so the values checked
    // next can only come from the second one.
    GameManager::init("", std::nullopt, "");
    scene.tap(scene.row("Bach  Minuet").secondButton);
    EXPECT_EQ(scene.engine().screenName(), "Game");
    EXPECT_EQ(GameManager::musicFile, scene.stored("m_42.msc"));
    EXPECT_EQ(GameManager::musicMetaFile, scene.stored("m_42.msm"));
    EXPECT_EQ(GameManager::musicName, "Bach  Minuet");
}

TEST_F(ServerMusicManagerTest, OpeningAnUnstoredPieceStoresItUnchangedWithAFreshProgressFile) {
    // The white space at the end would be lost if the piece were parsed and written again. Finding
    // it in the file shows that the body is stored just as it came.
    const std::string body = LibraryScene::pieceText(3) + "\n  ";
    scene.web->answer(LibraryScene::pieceUrl("5"), {200, body});
    catalogue({LibraryScene::entry("5", "Satie", "Gymnopedie")});
    scene.enter();

    scene.tap(scene.row("Satie - Gymnopedie").secondButton);
    scene.frames(1);
    EXPECT_EQ(scene.engine().screenName(), "Game");
    EXPECT_EQ(Files::readText(scene.stored("m_5.msc")), body);
    const MusicMeta fresh = meta("5", "Satie", "Gymnopedie");
    // Compared as text with what FileParser writes for a fresh record, so the stored form is
    // checked and not only the values.
    EXPECT_EQ(Files::readText(scene.stored("m_5.msm")), FileParser::metaToJson(fresh));
    EXPECT_EQ(GameManager::musicFile, scene.stored("m_5.msc"));
    EXPECT_EQ(GameManager::musicMetaFile, scene.stored("m_5.msm"));
    // Built from the entry's author and name, in the form of an own row, although the piece was
    // opened from the catalogue.
    EXPECT_EQ(GameManager::musicName, "Satie  Gymnopedie");
    // With the note count that the list shows the progress against.
    EXPECT_EQ(Files::listFiles(scene.musicDir()).size(), 3u);
    EXPECT_EQ(Files::readText(scene.stored("m_5.notes")), "3");
}

// Both actions that fetch a piece, the lesson button and test mode's Edit,
// store or open nothing but a 200 body that loads, and tell why.
TEST(ServerMusicManagerFailedDownloadTest, StoresNothingOpensNothingAndTellsTheLearnerWhy) {
    const std::string url = LibraryScene::pieceUrl("5");
    struct Case {
        Reply reply;
        const char* reason;
        const char* told;
    };
    // The reply with status 500 carries a piece that would load, so the status has to be judged
    // before the body. Only 404 and 410 tell the learner that the piece is gone; every other
    // failure is told as a failed connection.
    const Case cases[] = {
        {{404, "Not Found"}, "status 404", CatalogueFeed::pieceGoneText},
        {{410, "Gone"}, "status 410", CatalogueFeed::pieceGoneText},
        {{500, LibraryScene::pieceText(2)}, "status 500", CatalogueFeed::connectionFailedText},
        {Reply::refused(), "Connection refused", CatalogueFeed::connectionFailedText},
        {{200, "<html>maintenance</html>"},
         "not a music file",
         CatalogueFeed::connectionFailedText},
        {{200, R"({"notes": 3})"}, "not a music file", CatalogueFeed::connectionFailedText},
    };
    // Four notes, where the pieces sent below have two, so any write to the preview file would
    // change its text.
    const std::string editorFileBefore = LibraryScene::pieceText(4);
    // Every failure is run through both buttons, as each has its own target: the store for the
    // lesson and the preview file for Edit.
    for (const bool edit : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.reason) + (edit ? " (edit)" : " (lesson)"));
            LogCapture log;
            LibraryScene scene;
            const std::string catalogue =
                LibraryScene::catalogue({LibraryScene::entry("5", "Satie", "Ode")});
            scene.web->answer(LibraryScene::catalogueUrl(), {200, catalogue});
            scene.web->answer(LibraryScene::testCatalogueUrl(), {200, catalogue});
            scene.web->answer(url, c.reply);
            Files::writeText(scene.previewFile(), editorFileBefore);
            scene.enter();
            if (edit) {
                for (int i = 0; i <= LibraryScene::pressCount; ++i) {
                    scene.tap("onTestMode");
                }
                scene.frames(2);
            }
            // Looks the row up again on each press instead of keeping a reference from before. The
            // single frame lets a reply with the default of one frame arrive.
            const auto press = [&] {
                UIServerMusicItem& row = scene.row("Satie - Ode");
                scene.tap(edit ? row.test : row.secondButton);
                scene.frames(1);
            };
            press();

            EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
            EXPECT_TRUE(Files::listFiles(scene.musicDir()).empty());
            EXPECT_EQ(Files::readText(scene.previewFile()), editorFileBefore);
            const auto errors = log.errors();
            // One failure gives one line, which names the address and the reason. A second line
            // would mean that two places report the same thing.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].starts_with("Download failed: " + url + ": ")) << errors[0];
            EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
            EXPECT_TRUE(scene.visible("dialog"));
            EXPECT_FALSE(scene.visible("fetching"));
            EXPECT_EQ(scene.message->text(), c.told);

            // The row stays usable.
            scene.tap("onOk");
            // Replaces the failing reply by a good one, so the second press shows that a failure
            // leaves no state behind that blocks the row.
            scene.web->answer(url, {200, LibraryScene::pieceText(2)});
            press();
            EXPECT_EQ(scene.engine().screenName(), edit ? "MusicEditor" : "Game");
            // Edit opens the piece from the preview file and must not add it to the learner's
            // store, so the music file exists after the lesson button only.
            EXPECT_EQ(Files::exists(scene.stored("m_5.msc")), !edit);
        }
    }
}

// A piece's fetch runs while the frames go on: the screen says so and
// offers Cancel, and the rows under it start nothing more.
TEST(ServerMusicManagerFetchTest, ShowsTheFetchLetsItBeCancelledAndStartsNoSecond) {
    LibraryScene scene;
    const std::string url = LibraryScene::pieceUrl("5");
    scene.web->answer(LibraryScene::catalogueUrl(),
                      {200, LibraryScene::catalogue({LibraryScene::entry("5", "Satie", "Ode"),
                                                     LibraryScene::entry("6", "Bach", "Air")})});
    // Far more than the 20 frames that pass before the panel is checked, so the fetch is surely
    // still pending there. The same number passes again after Cancel, by when a request that had
    // not been dropped would have finished and opened the lesson.
    const int long_ = 1000;
    scene.web->answer(url, {200, LibraryScene::pieceText(2), long_});
    scene.enter();
    scene.tap(scene.row("Satie - Ode").secondButton);
    scene.frames(20);
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
    EXPECT_TRUE(scene.visible("fetching"));
    EXPECT_EQ(scene.engine().root().find("fetchingText")->getComponent<Text>()->text,
              "Downloading \u201cSatie - Ode\u201d\u2026");

    // The panel takes the taps meant for the rows.
    scene.tap(scene.row("Bach - Air").secondButton);
    scene.tap(scene.row("Bach - Air").openButton);
    EXPECT_EQ(scene.web->requestsOf(LibraryScene::pieceUrl("6")), 0);
    EXPECT_EQ(scene.web->requestsOf(url), 1);

    scene.tap("cancelFetch");
    EXPECT_FALSE(scene.visible("fetching"));
    // Cancelling is no failure: nothing is stored, no lesson opens and no dialog appears, even
    // after the reply's time has passed.
    scene.frames(long_);
    EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
    EXPECT_TRUE(Files::listFiles(scene.musicDir()).empty());
    EXPECT_FALSE(scene.visible("dialog"));

    // The order is kept: the lesson opens once the file is stored.
    scene.web->answer(url, {200, LibraryScene::pieceText(2), 5});
    scene.tap(scene.row("Satie - Ode").secondButton);
    EXPECT_TRUE(scene.visible("fetching"));
    // No frame has passed since the tap, so the panel is up while the file cannot be there yet.
    // The reply takes five frames, which the next step lets go by.
    EXPECT_FALSE(Files::exists(scene.stored("m_5.msc")));
    scene.frames(5);
    EXPECT_EQ(scene.engine().screenName(), "Game");
    EXPECT_TRUE(Files::exists(scene.stored("m_5.msc")));
}

TEST(ServerMusicManagerCatalogueFailureTest, ShowsOwnPiecesSaysSoAndTriesAgainOnTheNextVisit) {
    // "{}" with status 500 would parse as a catalogue, so the status must be looked at first. A
    // list without any package counts as a failure, unlike a package without entries, which other
    // tests use as a valid answer.
    const std::pair<Reply, const char*> cases[] = {
        {{404, "Not Found"}, "status 404"},
        {{500, "{}"}, "status 500"},
        {Reply::refused(), "Connection refused"},
        {{200, "Welcome to nginx"}, "not valid JSON"},
        {{200, R"({"packages": []})"}, "no package"},
        {{200, R"({"packages": {"musics": []}})"}, "\"packages\" must be an array"},
    };
    for (const auto& [reply, reason] : cases) {
        SCOPED_TRACE(reason);
        LogCapture log;
        LibraryScene scene;
        scene.storePiece("42", meta("42", "Bach", "Minuet"));
        scene.web->answer(LibraryScene::catalogueUrl(), reply);
        scene.enter();

        // Without a catalogue its heading is left out as well, so the learner does not see an
        // empty section.
        EXPECT_EQ(scene.labels(), (Labels{"My musics", "Bach  Minuet"}));
        EXPECT_TRUE(scene.visible("objectToHideOnDownload"));
        EXPECT_EQ(scene.downloadState->text, ServerMusicManager::catalogueUnavailableText);
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(
            errors[0].starts_with("Catalogue unavailable: " + LibraryScene::catalogueUrl()));
        EXPECT_NE(errors[0].find(reason), std::string::npos) << errors[0];

        scene.tap(scene.row("Bach  Minuet").openButton);
        EXPECT_FALSE(scene.played.empty()) << "the own pieces stay usable";

        // The failure is not remembered: entering the screen again sends a new request, and the
        // footer goes once the list has come.
        scene.web->answer(
            LibraryScene::catalogueUrl(),
            {200, LibraryScene::catalogue({LibraryScene::entry("5", "Satie", "Ode")})});
        scene.enter();
        EXPECT_EQ(scene.labels(),
                  (Labels{"My musics", "Bach  Minuet", "Available musics", "Satie - Ode"}));
        EXPECT_FALSE(scene.visible("objectToHideOnDownload"));
    }
}

// The row's button goes by currentlyPlayingMusicUrl. If that names the row's own address, a press
// stops and clears; otherwise it fetches and plays.
TEST_F(ServerMusicManagerTest, PreviewTogglesPerRowAndAfterPlayingToItsEndFirstOnlyClears) {
    const std::string urlA = LibraryScene::pieceUrl("1");
    const std::string urlB = LibraryScene::pieceUrl("2");
    // The two pieces start on different notes, so the record of played notes tells which one is
    // heard.
    scene.web->answer(urlA, {200, LibraryScene::pieceText(2, "C4")});
    scene.web->answer(urlB, {200, LibraryScene::pieceText(2, "D4")});
    catalogue({LibraryScene::entry("1", "A", "One"), LibraryScene::entry("2", "B", "Two")});
    scene.enter();
    // These pointers are used for the rest of the test, which works only as long as the list is
    // not rebuilt. Previews leave the rows as they are.
    const Button* a = scene.row("A - One").openButton;
    const Button* b = scene.row("B - Two").openButton;

    scene.tap(a);
    scene.frames(1);
    EXPECT_EQ(scene.played, Labels{"C4"});
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, urlA);

    scene.played.clear();
    scene.tap(a);
    // Twenty frames are enough for a piece of two notes to play through, as the preview of B below
    // shows. Silence here therefore means that the second note was really stopped.
    scene.frames(20);
    EXPECT_TRUE(scene.played.empty()) << "the second press stops the preview";
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, std::nullopt);
    EXPECT_EQ(scene.web->requestsOf(urlA), 1);

    scene.tap(a);
    scene.frames(1);
    EXPECT_EQ(scene.played, Labels{"C4"});
    scene.played.clear();
    scene.tap(b);
    scene.frames(20);
    // A's second note is an E4 too, so if A had gone on playing, the list would hold an extra
    // note.
    EXPECT_EQ(scene.played, (Labels{"D4", "E4"})) << "another row stops the first and plays";
    // The address stays set after the last note. That is why the next press on B is taken as a
    // stop and plays nothing.
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, urlB);
    EXPECT_TRUE(Files::exists(scene.previewFile()));

    // B has played to its end: the next press only clears, the one after plays.
    scene.played.clear();
    scene.tap(b);
    scene.frames(20);
    EXPECT_TRUE(scene.played.empty());
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, std::nullopt);
    scene.tap(b);
    scene.frames(1);
    EXPECT_EQ(scene.played, Labels{"D4"});
}

TEST_F(ServerMusicManagerTest, OwnPreviewTogglesWithoutTheWeb) {
    scene.storePiece("42", meta("42", "Bach", "Minuet"));
    catalogue({});
    scene.enter();
    scene.tap(scene.row("Bach  Minuet").openButton);
    EXPECT_EQ(scene.played, Labels{"C4"});
    // An own piece is known by the path of its music file, where a catalogue row uses its address.
    // It plays within the tap, with no frame needed, as nothing is fetched.
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, scene.stored("m_42.msc"));
    scene.played.clear();
    scene.tap(scene.row("Bach  Minuet").openButton);
    scene.frames(20);
    EXPECT_TRUE(scene.played.empty());
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, std::nullopt);
    // The one request is the catalogue's own.
    EXPECT_EQ(scene.web->requested().size(), 1u);
}

TEST_F(ServerMusicManagerTest, AFailedPreviewReplacesThePreviewFileAndKeepsTheState) {
    const std::string urlA = LibraryScene::pieceUrl("1");
    const std::string urlB = LibraryScene::pieceUrl("2");
    scene.web->answer(urlA, {200, LibraryScene::pieceText(2)});
    scene.web->answer(urlB, {404, "gone"});
    catalogue({LibraryScene::entry("1", "A", "One"), LibraryScene::entry("2", "B", "Two")});
    scene.enter();
    scene.tap(scene.row("A - One").openButton);
    scene.frames(20);

    scene.played.clear();
    scene.tap(scene.row("B - Two").openButton);
    scene.frames(20);
    // The preview writes the body to its file whatever the status, unlike the lesson and Edit
    // buttons, so the text of the 404 ends up there.
    EXPECT_EQ(Files::readText(scene.previewFile()), "gone");
    EXPECT_TRUE(scene.played.empty());
    // The address still names A, since B never began to play. The next press on B is therefore a
    // new attempt and not a stop, which the second request shows.
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, urlA);
    scene.tap(scene.row("B - Two").openButton);
    EXPECT_EQ(scene.web->requestsOf(urlB), 2) << "the next press tries again";
}

TEST_F(ServerMusicManagerTest, APreviewThatArrivesAfterItsListOrItsScreenHasGoneDoesNothing) {
    const std::string url = LibraryScene::pieceUrl("1");
    // Thirty frames leave time to rebuild the list or leave the screen before the reply arrives.
    // The 40 frames that follow in both halves are enough for it to come in.
    scene.web->answer(url, {200, LibraryScene::pieceText(2), 30});
    catalogue({LibraryScene::entry("1", "A", "One")});
    scene.web->answer(LibraryScene::testCatalogueUrl(),
                      {200, LibraryScene::catalogue({LibraryScene::entry("1", "A", "One")})});
    scene.enter();

    scene.tap(scene.row("A - One").openButton);
    switchTestModeOn();
    ASSERT_TRUE(testButtonShown("A - One")) << "the list was rebuilt";
    scene.frames(40);
    EXPECT_TRUE(scene.played.empty());
    EXPECT_EQ(scene.manager->currentlyPlayingMusicUrl, std::nullopt);

    // Clears away any file from the first half, so its absence at the end shows that the late
    // reply wrote nothing.
    Files::remove(scene.previewFile());
    scene.tap(scene.row("A - One").openButton);
    scene.engine().loadScreen("Game");
    scene.frames(40);
    EXPECT_TRUE(scene.played.empty());
    EXPECT_FALSE(Files::exists(scene.previewFile()));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ServerMusicManagerTest, EntriesAndStoredFilesWhoseIdsWouldEscapeTheStoreAreSkipped) {
    // Each of these ids is refused: empty, with an underscore, a path separator or a control
    // character, made of dots, or longer than 100 characters. The one with a zero byte needs its
    // length given, or the string would end after "a".
    const std::vector<std::string> bad = {"",      "a_b",
                                          "../up", "a/b",
                                          "..",    "a\\b",
                                          "x\ny",  std::string("a\0b", 3),
                                          "\x7f",  std::string(101, 'x')};
    std::vector<ServerMusic> entries;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // The index serves as the name, so a bad entry that slipped into the list could be told
        // from its label.
        entries.push_back({bad[i], "Bad", std::to_string(i), "", LibraryScene::pieceUrl("bad"), 0});
    }
    entries.push_back(LibraryScene::entry("ok", "Good", "One"));
    // Exactly 100 characters is still allowed, against the 101 of the last bad id.
    entries.push_back(LibraryScene::entry(std::string(100, 'y'), "Good", "Two"));
    catalogue(entries);
    Files::createDirectory(scene.musicDir());
    // Nothing stands between the underscore and the extension, so the id read back is empty and
    // the file gets no row.
    Files::writeText(scene.stored("m_.msc"), LibraryScene::pieceText(2));
    scene.enter();

    EXPECT_EQ(scene.labels(),
              (Labels{"My musics", "Available musics", "Good - One", "Good - Two"}));
    const auto errors = log.errors();
    // Ten bad ids, ten lines. Control characters are written out, a line break as \x0a, so that an
    // id cannot split a log line in two.
    EXPECT_EQ(linesStartingWith(errors, "Catalogue entry skipped: unusable id "), 10);
    for (const char* named : {"\"a_b\"", "\"../up\"", "\"x\\x0ay\"", "\"a\\x00b\"", "\"\\x7f\""}) {
        EXPECT_EQ(
            linesStartingWith(errors, std::string("Catalogue entry skipped: unusable id ") + named),
            1)
            << named;
    }
    EXPECT_EQ(linesStartingWith(errors, "Stored piece skipped: unusable id \"\" from "), 1);
    // The path is checked where it is built as well, so a caller that passes over the list's
    // filter still cannot leave the store.
    EXPECT_THROW(scene.manager->getMusicPathWithoutExt("../up"), std::invalid_argument);
    EXPECT_EQ(scene.manager->getMusicPathWithoutExt("42"), scene.stored("m_42"));
}

TEST_F(ServerMusicManagerTest, TheIdIsReadBackBetweenTheLastUnderscoreAndTheExtension) {
    // "m_a_b.msc" reads back as "b", which is why an id must not contain an underscore. In the
    // last path the only underscore is in a folder's name, so the result holds slashes and
    // isUsableId turns it down.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/Music/m_42.msc", "42"},
        {"/d/Music/m_a_b.msc", "b"},
        {"/data_dir/Music/loose.msc", "dir/Music/loose"},
    };
    for (const auto& [path, id] : cases) {
        EXPECT_EQ(ServerMusicManager::idFromMusicFile(path), id);
    }
    EXPECT_FALSE(ServerMusicManager::isUsableId("dir/Music/loose"));
}

TEST_F(ServerMusicManagerTest, TheEditActionOfTestModeHandsThePreviewFileToTheEditor) {
    // The space at the end shows that the editor gets the body as it was sent and not a rewritten
    // piece.
    const std::string body = LibraryScene::pieceText(2) + " ";
    scene.web->answer(LibraryScene::pieceUrl("1"), {200, body});
    catalogue({LibraryScene::entry("1", "A", "One")});
    scene.web->answer(LibraryScene::testCatalogueUrl(),
                      {200, LibraryScene::catalogue({LibraryScene::entry("1", "A", "One")})});
    scene.enter();
    switchTestModeOn();
    scene.tap(scene.row("A - One").test);
    scene.frames(1);
    EXPECT_EQ(scene.engine().screenName(), "MusicEditor");
    // The editor receives the path through a static field, which has to be set by the time its
    // screen opens.
    EXPECT_EQ(MusicEditorManager::musicFile, scene.previewFile());
    EXPECT_EQ(Files::readText(scene.previewFile()), body);
}

TEST_F(ServerMusicManagerTest, TheInfoDialogShowsTheContactMessageAndOkHidesIt) {
    catalogue({});
    scene.enter();
    EXPECT_FALSE(scene.visible("dialog"));
    scene.tap("showEmailDialog");
    EXPECT_TRUE(scene.visible("dialog"));
    EXPECT_EQ(scene.message->text(), "If you have any question or you want we add any music please "
                                     "contact us by email: hello@keysprout.test");
    scene.tap("onOk");
    EXPECT_FALSE(scene.visible("dialog"));
    // An empty message still opens the dialog. It must also replace the earlier text, which would
    // otherwise show again.
    scene.hints->showDialog("");
    EXPECT_TRUE(scene.visible("dialog"));
    EXPECT_EQ(scene.message->text(), "");
}

TEST_F(ServerMusicManagerTest, StaleTemporariesOfTheStoreAreRemovedAtStart) {
    scene.storePiece("a", meta("a", "Bach", "Minuet"));
    // Leftovers both of a piece that was never stored, x, and of one that is there, a. The latter
    // must go without touching the real files of a, whose row and record are checked at the end.
    const std::vector<std::string> stale = {"m_x.msc.part", ".m_x.msc.part.tmp", ".m_a.msm.tmp",
                                            ".m_a.msc.tmp"};
    for (const std::string& name : stale) {
        Files::writeText(scene.stored(name), "left over");
    }
    // Ends in .tmp as well but lacks the "m_" of the store's own files, so the cleaning has to
    // leave it alone.
    Files::writeText(scene.stored("notes.txt.tmp"), "not the store's");
    catalogue({});
    scene.enter();
    for (const std::string& name : stale) {
        EXPECT_FALSE(Files::anythingAt(scene.stored(name))) << name;
    }
    EXPECT_TRUE(Files::exists(scene.stored("notes.txt.tmp")));
    EXPECT_EQ(scene.labels(), (Labels{"My musics", "Bach  Minuet", "Available musics"}));
    EXPECT_EQ(FileParser::loadMeta(scene.stored("m_a.msm")), meta("a", "Bach", "Minuet"));
}

// A store the app cannot use: the catalogue shows anyway, the footer says
// why nothing can be stored, and a lesson button of an unstored piece says it.
TEST(ServerMusicManagerUnusableStoreTest, ShowsTheCatalogueAndTellsWhyNothingCanBeStored) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Runs on the new scene before the screen is entered, because the store is examined when
        // the screen starts.
        std::function<void(LibraryScene&)> spoil;
        const char* reason;
        // Permissions bind no root user.
        bool needsPermissions;
    };
    const Case cases[] = {
        {"Music is a file", [](LibraryScene& s) { Files::writeText(s.musicDir(), "x"); },
         "the Music folder is not a folder", false},
        {"Music cannot be read",
         [](LibraryScene& s) {
             // Stores a piece first, so the folder exists and holds something that would get a row
             // if it could be read.
             s.storePiece("42", MusicMeta{"42", "Bach", "Minuet", 1, 0, 0});
             fs::permissions(s.musicDir(), fs::perms::none);
         },
         "the Music folder cannot be read", true},
        {"the data folder is read-only",
         [](LibraryScene& s) {
             // Reading and entering stay allowed and only writing is taken away, so the failure
             // comes from making the Music folder inside.
             fs::permissions(s.headless.dataDirectory(),
                             fs::perms::owner_read | fs::perms::owner_exec);
         },
         "the Music folder cannot be made", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Root passes over permissions, so these cases could not fail as intended. The skip ends
        // the whole test, which is why the case that needs no permissions stands first in the
        // table.
        if (c.needsPermissions && ::geteuid() == 0) {
            GTEST_SKIP() << "run as root, which no permission stops: the cases from \"" << c.what
                         << "\" on were not run";
        }
        LogCapture log;
        LibraryScene scene;
        scene.web->answer(
            LibraryScene::catalogueUrl(),
            {200, LibraryScene::catalogue({LibraryScene::entry("5", "Satie", "Ode")})});
        c.spoil(scene);
        scene.enter();
        // The footer and the dialog show the same sentence, made of the fixed beginning, the
        // reason and a full stop.
        const std::string notice =
            std::string(ServerMusicManager::storeUnusablePrefix) + c.reason + ".";
        EXPECT_EQ(scene.labels(), (Labels{"My musics", "Available musics", "Satie - Ode"}));
        EXPECT_TRUE(scene.visible("objectToHideOnDownload"));
        EXPECT_EQ(scene.downloadState->text, notice);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(c.reason), std::string::npos) << log.errors()[0];

        scene.tap(scene.row("Satie - Ode").secondButton);
        scene.frames(1);
        EXPECT_EQ(scene.engine().screenName(), "ServerMusic");
        EXPECT_TRUE(scene.visible("dialog"));
        EXPECT_EQ(scene.message->text(), notice);
        // The store is checked before anything is fetched, so the learner does not wait for a
        // piece that could not be kept.
        EXPECT_EQ(scene.web->requestsOf(LibraryScene::pieceUrl("5")), 0);
        // The test's folder is removed afterwards.
        fs::permissions(scene.headless.dataDirectory(), fs::perms::owner_all);
        // The data folder gets its permissions back first, since the Music folder is reached
        // through it. In the other two cases Music is a plain file or was never made, so only a
        // real folder is changed.
        if (fs::is_directory(scene.musicDir())) {
            fs::permissions(scene.musicDir(), fs::perms::owner_all);
        }
    }
}

} // namespace
} // namespace ks

#include "app/screens/LessonJournal.h"
#include "app/AppScreens.h"
#include "data/FileParser.h"
#include "journal/PracticeJournal.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"
#include "support/ScriptedApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace ks {
namespace {

// C4 E4 G4 from its first note: three parts, of one, two and three notes.
void writeNewPiece(const std::string& folder) {
    MusicData music;
    const char* names[] = {"C4", "E4", "G4"};
    for (int i = 0; i < 3; ++i) {
        music.notes.push_back({names[i], 0.4f, 0.5f * static_cast<float>(i), 0, 0.8f, 0, 0});
    }
    FileParser::save(music, folder + "/piece.msc");
}

// The lesson screen as the app builds it, played through its keys.
class LessonJournalTest : public ::testing::Test {
protected:
    LessonJournalTest() : headless(1.0 / 60.0) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        EventSystem::install(engine);
        AppScreens::registerAll(engine, context);
        writeNewPiece(headless.dataDirectory());
        GameManager::init(headless.dataDirectory() + "/piece.msc",
                          headless.dataDirectory() + "/piece.msm", "Test  Three notes");
    }

    GameManager& manager() {
        return *headless.engine().root().getComponentInChildren<GameManager>();
    }

    // Waits for the demonstration to end and the learner's turn to begin.
    void awaitTurn() {
        headless.runFor(0.5);
        for (int i = 0; i < 100 && manager().isPlayingLesson; ++i) {
            headless.runFor(0.1);
        }
        ASSERT_FALSE(manager().isPlayingLesson);
    }

    // A finger on the key and off, through the screen's hit test.
    void tapKey(const char* note) {
        const Vec2 middle = Layout::screenRect(manager().uiPiano->keys.at(note)->object()).centre();
        for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            headless.engine().input().queuePointer({0, phase, middle, 0.0f});
            headless.frames(1);
        }
    }

    void playPart(std::initializer_list<const char*> notes) {
        awaitTurn();
        for (const char* note : notes) {
            tapKey(note);
        }
    }

    test::HeadlessEngine headless;
    ScreenContext context;
};

TEST_F(LessonJournalTest, ALessonIsOneRowWithItsSumsAndTheDoneCardTellsThem) {
    headless.engine().loadScreen("Game");
    headless.frames(5);
    const double started = headless.now();
    playPart({"D4", "C4"});
    playPart({"C4", "E4"});
    playPart({"C4", "F4", "E4", "G4"});
    const double ended = headless.now();
    ASSERT_TRUE(manager().doneDialog->activeSelf());

    const PracticeJournal journal(LessonJournal::pathIn(headless.dataDirectory()));
    const auto rows = journal.sessions();
    ASSERT_EQ(rows.size(), 1u);
    const JournalSession& row = rows[0];
    EXPECT_EQ(row.pieceId, "piece");
    EXPECT_EQ(row.title, "Test  Three notes");
    EXPECT_EQ(row.partsPlayed, 3);
    EXPECT_EQ(row.presses, 8);
    EXPECT_EQ(row.wrongPresses, 2);
    EXPECT_EQ(row.progressBefore, 1);
    EXPECT_EQ(row.progressAfter, 4);
    EXPECT_EQ(row.pieceNotes, 3);
    EXPECT_TRUE(row.learned());
    // From the piece's loading to the last part, on the lesson's clock.
    EXPECT_NEAR(row.end - row.start, ended - started, 0.2);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(row.start, now - (ended - started), 60.0);

    // Six notes played right, two of them after a wrong press.
    const std::string summary = manager().doneDialog->find("summary")->getComponent<Text>()->text;
    EXPECT_NE(summary.find(" practiced, 6 notes played, 67 % right the first time"),
              std::string::npos)
        << summary;
}

TEST_F(LessonJournalTest, ASecondVisitIsASecondSession) {
    for (int visit = 0; visit < 2; ++visit) {
        headless.engine().loadScreen("Game");
        headless.frames(5);
        // The second visit's first part has the two notes the first reached.
        playPart(visit == 0 ? std::initializer_list<const char*>{"C4"}
                            : std::initializer_list<const char*>{"C4", "E4"});
        awaitTurn();
    }
    const auto rows = PracticeJournal(LessonJournal::pathIn(headless.dataDirectory())).sessions();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].progressAfter, 2);
    EXPECT_EQ(rows[1].progressBefore, 2);
    EXPECT_EQ(rows[1].progressAfter, 3);
}

// The app, killed while a part is under way, has kept every part played
// before it and nothing of the one under way.
TEST(LessonJournalKillTest, AKilledAppLosesOnlyThePartUnderWay) {
#ifndef KS_APP_BIN
    GTEST_SKIP() << "the app is not built";
#else
    test::TempDir folder;
    test::ScriptedApp app(KS_APP_BIN, folder.path(), {},
                          {{"SDL_VIDEODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_TRUE(app.running());
    const std::string data = folder.path() + "/data";
    writeNewPiece(data);
    // The runner's output comes at its end: the picture it draws after the
    // presses tells the test that they were made.
    const std::string drawn = folder.path() + "/under-way.png";
    for (const std::string& line :
         {"lesson " + data + "/piece.msc " + data + "/piece.msm \"Test  Three notes\"",
          std::string("run 4"), std::string("key C4 down"), std::string("key C4 up"),
          std::string("run 4"), std::string("key C4 down"), std::string("key C4 up"),
          std::string("key E4 down"), std::string("key E4 up"), std::string("run 5"),
          // The third part, under way: one right press and one wrong.
          std::string("key C4 down"), std::string("key C4 up"), std::string("key D4 down"),
          std::string("key D4 up"), "shot " + drawn}) {
        app.send(line);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(drawn) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(drawn));
    app.kill();

    LogCapture log;
    const PracticeJournal journal(LessonJournal::pathIn(folder.path() + "/data"));
    const auto rows = journal.sessions();
    ASSERT_EQ(rows.size(), 1u) << app.output();
    EXPECT_EQ(rows[0].partsPlayed, 2);
    EXPECT_EQ(rows[0].presses, 3);
    EXPECT_EQ(rows[0].wrongPresses, 0);
    EXPECT_EQ(rows[0].progressAfter, 3);
    EXPECT_TRUE(log.errors().empty());
#endif
}

} // namespace
} // namespace ks

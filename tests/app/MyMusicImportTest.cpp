/*
 * Takes the MIDI import from end to end on a headless engine and reads the outcome from list
 * labels, dialog text and the .msc files in the data directory's Music folder. A file gets in by
 * three ways: dropped on the open library, pushed straight onto MyMusicImport::pending, or named
 * by --import on a parsed command line. Importing spreads over several frames, so the tests step
 * the engine a counted number of frames before they look. The pending list is static and outlives
 * a screen, which is why one test checks that it has been emptied.
 */
#include "app/screens/MyMusicImport.h"
#include "app/AppOptions.h"
#include "app/AppScreens.h"
#include "app/AppSession.h"
#include "app/LibraryRows.h"
#include "app/LibraryScreenFixture.h"
#include "app/ObjectPath.h"
#include "app/screens/DesignKit.h"
#include "data/FileParser.h"
#include "lesson/GameManager.h"
#include "library/HintManager.h"
#include "library/LibraryScene.h"
#include "midifile/MidiFileWriter.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace ks {
namespace {

// Three notes in a standard MIDI file, as libsmf writes one.
std::string writeTune(const std::string& path) {
    // Each note is a pitch, a start and a length, one beginning where the last ends: 0 to 96, 96
    // to 192, 192 to 384. Pitch 67 is the G4 that the drop test expects as the third note.
    test::MidiFileWriter().track({{60, 0, 96}, {64, 96, 96}, {67, 192, 192}}).save(path);
    return path;
}

// The labels of the list's rows, headers included, in order.
std::vector<std::string> rowLabels(Object& root) {
    return test::LibraryRows(root).labels();
}

class MyMusicImportTest : public test::LibraryScreenFixture {
protected:
    // The library starts with two stored pieces in this fixture, so a count of 2 means that
    // nothing was added and 3 that one import went through.
    std::vector<std::string> storedPieces() { return Files::listFiles(store, "*.msc"); }

    Object& dialog() { return *headless.engine().root().find("dialog"); }
    std::string message() {
        return headless.engine()
            .root()
            .find("hintManager")
            ->getComponent<HintManager>()
            ->text->text();
    }

    // Can be built from headless because the base fixture's members are constructed before this
    // one.
    const std::string store = headless.dataDirectory() + "/Music";
};

TEST_F(MyMusicImportTest, ADroppedMidiFileIsListedUnderMyMusicsAndOpensItsLesson) {
    ASSERT_EQ(storedPieces().size(), 2u);
    // The drop is only queued here; the frame stepped next takes it up and shows the card.
    headless.engine().input().queueDroppedFile(
        writeTune(headless.dataDirectory() + "/Little_tune.mid"));
    headless.frames(1);
    Object& card = *headless.engine().root().find("importCard");
    ASSERT_TRUE(card.activeSelf());
    EXPECT_EQ(DesignKit::textOf(*card.find("importStatus")).text, "Reading Little_tune.mid\u2026")
        << "read on a worker meanwhile";
    // Gives the reading time to end before the click on importAdd, which starts the second stage.
    headless.frames(2);
    card.find("importAdd")->getComponent<Button>()->click();
    // No frame is stepped between the click and this check, so the click itself must change the
    // status; the storing follows in the frames after it.
    EXPECT_EQ(DesignKit::textOf(*card.find("importStatus")).text,
              "Importing Little_tune.mid\u2026");
    headless.frames(2);

    ASSERT_EQ(storedPieces().size(), 3u);
    const std::vector<std::string> labels = rowLabels(headless.engine().root());
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels[0], "My musics");
    // Indices 1 to 3 hold the three own pieces, after the header at 0. Their order is left open,
    // so the new one is searched for in that range, and std::find gives back the range's end if it
    // is absent.
    EXPECT_NE(std::find(labels.begin() + 1, labels.begin() + 4, "Little tune"), labels.begin() + 4);
    EXPECT_EQ(labels[4], "Available musics");
    EXPECT_FALSE(card.activeSelf());

    // Its row opens its lesson, from progress 1.
    test::LibraryRows rows(headless.engine().root());
    Object& row = rows.show(rows.withLabel("Little tune"));
    row.find("secondButton")->getComponent<Button>()->click();
    headless.frames(1);
    ASSERT_EQ(headless.engine().screenName(), "Game");
    // The static musicFile names the piece that the click handed to the lesson, so loading it
    // checks the stored file itself and not only its row.
    const MusicData music = FileParser::load(GameManager::musicFile);
    ASSERT_EQ(music.notes.size(), 3u);
    EXPECT_EQ(music.notes[2].name, "G4");
    EXPECT_EQ(FileParser::loadMeta(*GameManager::musicMetaFile).progress, 1);
}

// Files handed over by the command line: the info dialog explains.
TEST_F(MyMusicImportTest, AFileThatCannotBeImportedIsExplainedAndNothingIsStored) {
    const std::string folder = headless.dataDirectory();
    // Plain text under a .mid name, so the extension is accepted and the content is what fails.
    // The next file is the opposite case, well formed but without a note, and missing.mid in the
    // table below is never written.
    Files::writeText(folder + "/notes.mid", "these are not notes");
    test::MidiFileWriter().track({}).save(folder + "/silence.mid");
    Files::writeText(folder + "/tune.txt", "C4 E4 G4");
    // The says texts are fragments looked for anywhere in the message, so the wording around them
    // may change without breaking the test.
    const struct {
        std::string file;
        std::string says;
    } cases[] = {
        {"notes.mid", "notes.mid could not be added to My musics. "},
        {"silence.mid", "no notes"},
        {"tune.txt", std::string(MyMusicImport::notMidiText) + "tune.txt"},
        {"missing.mid", "missing.mid could not be added to My musics. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each case, so that the errors compared below hold this case's line
        // alone.
        LogCapture log;
        // Must be pushed before the screen is loaded, since the library takes up the pending files
        // in its first frames.
        MyMusicImport::pending.push_back({folder + "/" + c.file, -1, std::nullopt});
        headless.engine().loadScreen("ServerMusic");
        headless.frames(3);
        EXPECT_TRUE(dialog().activeSelf());
        EXPECT_NE(message().find(c.says), std::string::npos) << message();
        // Exactly one error line is logged, with the same text as the dialog shows.
        EXPECT_EQ(log.errors(), std::vector<std::string>{message()});
        EXPECT_EQ(storedPieces().size(), 2u);
        // The two pieces' files (the list counts their notes meanwhile).
        EXPECT_EQ(Files::listFiles(store, "*.ms?").size(), 4u);
        headless.engine().root().find("hintManager")->getComponent<HintManager>()->onOk();
    }
}

// Parses the command line as the app does and opens the library, whose
// first frames import the file it names.
AppOptions openLibrary(std::vector<std::string> arguments) {
    // These pointers lead into the strings of the by-value parameter, so the vector must not be
    // changed until parse has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    AppOptions options;
    // An empty result means that the arguments were accepted. The headless flag is set after this
    // call so that parsing cannot overwrite it.
    EXPECT_EQ(AppOptions::parse(static_cast<int>(argv.size()), argv.data(), options), std::nullopt);
    // As a headless run: each request is answered within its frame.
    options.headless = true;
    return options;
}

// Does the loading and stepping for options that openLibrary has parsed. Audio and screens have to
// be in place before loadScreen builds the library.
void runImport(AppSession& session) {
    Engine& engine = session.engine();
    engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
    session.registerScreens();
    engine.loadScreen("ServerMusic");
    // Built, started with the import under way, stored, listed.
    for (int i = 0; i < 4; ++i) {
        engine.step();
    }
}

// As the command line hands the file over: the library that opens first
// lists it, with the store's other pieces.
TEST(MyMusicImportOption, TheImportedFileIsInMyMusicsWhenTheLibraryOpens) {
    // Declared before the session and therefore destroyed after it, so the directory object
    // outlives the engine that works in it.
    test::TempDir data;
    const std::string tune = writeTune(data.path() + "/tune.mid");
    const AppOptions options =
        openLibrary({"keysprout", "--data-dir", data.path(), "--import", tune});
    ASSERT_EQ(options.importMidi, tune);
    AppSession session(options, std::make_unique<FixedStepTime>());
    Engine& engine = session.engine();
    LogCapture log;
    runImport(session);
    const std::vector<std::string> stored = Files::listFiles(data.path() + "/Music", "*.msc");
    // This data directory is new and has no pieces of its own, so the import's file is the only
    // one, unlike in the fixture above.
    ASSERT_EQ(stored.size(), 1u);
    // The slash ties the match to the start of the file name; what follows "my-tune-" is left
    // open.
    EXPECT_NE(stored[0].find("/m_my-tune-"), std::string::npos) << stored[0];
    // Row 0 is the header, so the piece is at 1.
    EXPECT_EQ(rowLabels(engine.root()).at(1), "tune");
    // The emptied list is what keeps the second opening below from importing the file again.
    EXPECT_TRUE(MyMusicImport::pending.empty());
    // Once only: the library opened again lists the one piece.
    engine.loadScreen("ServerMusic");
    engine.step();
    EXPECT_EQ(Files::listFiles(data.path() + "/Music", "*.msc").size(), 1u);
}

// --track and --transpose choose the melody as the catalogue tool's import does.
TEST(MyMusicImportOption, TheTrackAndTranspositionGivenAreTheOnesImported) {
    test::TempDir data;
    const std::string tune = data.path() + "/tune.mid";
    // The tracks start on different pitches, 72 (C5) and 48 (C3), so the first stored note tells
    // which track was taken and how far it was moved.
    test::MidiFileWriter()
        .track({{72, 0, 96}, {74, 96, 96}, {76, 192, 96}})
        .track({{48, 0, 96}, {50, 96, 96}})
        .save(tune);
    // With track 2 and -3 the first note goes from 48 to 45, which is A2. Without a choice, and
    // with "auto", the first track is imported at its own pitch.
    const struct {
        std::vector<std::string> choice;
        const char* first;
    } cases[] = {
        {{}, "C5"},
        {{"--track", "2"}, "C3"},
        {{"--track", "2", "--transpose", "-3"}, "A2"},
        {{"--transpose", "auto"}, "C5"},
    };
    for (const auto& c : cases) {
        // A store for each case keeps the count at one file; the tune itself stays in the
        // directory shared by the cases.
        test::TempDir store;
        std::vector<std::string> arguments = {"keysprout", "--data-dir", store.path(), "--import",
                                              tune};
        arguments.insert(arguments.end(), c.choice.begin(), c.choice.end());
        AppSession session(openLibrary(arguments), std::make_unique<FixedStepTime>());
        runImport(session);
        const std::vector<std::string> stored = Files::listFiles(store.path() + "/Music", "*.msc");
        ASSERT_EQ(stored.size(), 1u) << c.first;
        EXPECT_EQ(FileParser::load(stored[0]).notes.at(0).name, c.first) << c.first;
    }
}

} // namespace
} // namespace ks

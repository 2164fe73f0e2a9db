/*
 * Drives the import of MIDI files into My musics through the screen itself: a file comes in by the
 * chooser or as a dropped file, the card offers its tracks, and Add stores the chosen line as a
 * piece. Tests act by taps and queued input, run a few frames so that the worker's result lands,
 * then read the card's stage and texts and the files in the store. Imported notes are scored
 * against the corpus's own melodies. Each import has to be closed before the next file's card can
 * show.
 */
#include "app/screens/MidiImportCard.h"
#include "app/LibraryRows.h"
#include "app/LibraryScreenFixture.h"
#include "app/screens/DesignKit.h"
#include "app/screens/MidiFileChooser.h"
#include "app/screens/MyMusicImport.h"
#include "data/FileParser.h"
#include "data/KeyList.h"
#include "midifile/CorpusScore.h"
#include "midifile/MidiFileWriter.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "sound/PianoPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ks {
namespace {

const std::string corpus = std::string(KS_SOURCE_DIR) + "/tests/midifile/corpus/";

// The library screen with its import card and file chooser, driven by taps.
class MidiImportCardTest : public test::LibraryScreenFixture {
protected:
    Object& named(const std::string& name) { return *headless.engine().root().find(name); }
    MidiImportCard& card() {
        return *headless.engine().root().getComponentInChildren<MidiImportCard>();
    }
    MidiFileChooser& chooser() {
        return *headless.engine().root().getComponentInChildren<MidiFileChooser>();
    }
    std::string text(const std::string& name) { return DesignKit::textOf(named(name)).text; }
    std::string caption(Object& button) { return DesignKit::textOf(*button.find("caption")).text; }

    // A pointer down and up on the middle of the object, as a finger taps,
    // then a frame for the worker's result.
    void tap(Object& object) {
        // A failed assertion here leaves just this helper, not the test that called it; it keeps a
        // tap from landing on whatever lies where a hidden object was.
        ASSERT_TRUE(object.activeInHierarchy()) << object.name();
        const Vec2 middle = Layout::screenRect(object).centre();
        // Down and up go in separate frames, so the screen sees a press and then a release.
        for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            headless.engine().input().queuePointer({0, phase, middle, 0.0f});
            headless.frames(1);
        }
        headless.frames(1);
    }
    void tap(const std::string& name) { tap(named(name)); }

    // The shown row whose caption or track name starts with the text.
    Object& row(const std::string& list, const std::string& label, const char* part) {
        // Hidden children are skipped, since a list may keep row objects it doesn't show now. With
        // no match the failure is recorded and the list itself returned, so that the reference
        // stays valid.
        for (const auto& child : named(list).children()) {
            if (child->activeSelf() &&
                DesignKit::textOf(*child->find(part)).text.rfind(label, 0) == 0) {
                return *child;
            }
        }
        ADD_FAILURE() << "no row " << label << " in " << list;
        return named(list);
    }
    Object& entry(const std::string& label) { return row("chooserRows", label, "caption"); }
    // The rows stand in the order of the card's voices, so a voice's index finds its row; an index
    // past the end throws.
    Object& trackRow(std::size_t voice) { return *named("importTrackRows").children().at(voice); }

    std::vector<std::string> storedPieces() { return Files::listFiles(store, "*.msc"); }

    // The fixture's base class has made the headless engine and written the two stored pieces by
    // the time this is set.
    const std::string store = headless.dataDirectory() + "/Music";
    test::TempDir files;
};

// From the library's button: a folder, the file, another track, the
// melody's track again a semitone up, Add: My musics holds the melody as
// chosen, note for note.
TEST_F(MidiImportCardTest, TheFileTrackAndTranspositionChosenAreThePieceStored) {
    const std::string songs = files.path() + "/Songs";
    std::filesystem::create_directory(songs);
    std::filesystem::create_directory(files.path() + "/.hidden");
    const std::string file = songs + "/auld-lang-syne-middle.mid";
    std::filesystem::copy_file(corpus + "auld-lang-syne-middle.mid", file);
    Files::writeText(songs + "/notes.txt", "not a MIDI file");
    // The chooser opens in the folder this setting holds, which keeps the test away from the
    // machine's own folders.
    headless.engine().settings().setText(MidiFileChooser::folderSetting, files.path());
    ASSERT_EQ(storedPieces().size(), 2u);

    tap("addMidiFile");
    ASSERT_TRUE(named("fileChooser").activeSelf());
    EXPECT_EQ(text("chooserFolder"), files.path());
    ASSERT_EQ(chooser().entries().size(), 1u) << "hidden folders are left out";
    // Into the folder, up and in again: the folder's text and entries have to follow each move.
    tap(entry("Songs/"));
    EXPECT_EQ(text("chooserFolder"), songs);
    ASSERT_EQ(chooser().entries().size(), 1u) << "only MIDI files";
    tap("chooserUp");
    EXPECT_EQ(text("chooserFolder"), files.path());
    tap(entry("Songs/"));
    tap(entry("auld-lang-syne-middle.mid"));
    headless.frames(2);
    EXPECT_FALSE(named("fileChooser").activeSelf());
    // The folder of the file taken is kept, so the next visit starts there.
    EXPECT_EQ(headless.engine().settings().getText(MidiFileChooser::folderSetting, ""), songs);

    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Choosing);
    EXPECT_EQ(text("importTitle"), "Add auld-lang-syne-middle.mid");
    const std::vector<MidiImportCard::Voice>& voices = card().voices();
    ASSERT_EQ(voices.size(), 3u) << "pad, melody and bass; the tempo track has no notes";
    const std::size_t melody = card().suggested();
    EXPECT_EQ(card().chosen(), melody);
    EXPECT_NE(DesignKit::textOf(*trackRow(melody).find("trackFacts"))
                  .text.find(MidiImportCard::suggestedText),
              std::string::npos);
    EXPECT_EQ(DesignKit::textOf(*trackRow(2).find("trackName")).text,
              "Track " + std::to_string(voices[2].track));
    EXPECT_EQ(DesignKit::textOf(*trackRow(2).find("trackFacts")).text,
              "66 notes, C1 to E2 \u00b7 Acoustic Bass");

    // The preview plays the chosen line and stops when the choice changes.
    tap("importPreview");
    EXPECT_EQ(caption(named("importPreview")), "Stop");
    // Picks a voice that is surely not the melody: voice 2, or voice 1 when the melody is itself
    // voice 2.
    const std::size_t other = melody == 2 ? 1 : 2;
    tap(trackRow(other));
    EXPECT_EQ(card().chosen(), other);
    EXPECT_EQ(caption(named("importPreview")), "Play");
    ASSERT_TRUE(card().piece());
    // The piece has as many notes as the voice was said to have, so the import dropped none of
    // them.
    EXPECT_EQ(static_cast<int>(card().piece()->notes.size()), voices[other].notes)
        << "one note at a time: the bass line whole";

    // Back to the melody, whose transposition starts out automatic; the steps below replace that
    // choice.
    tap(trackRow(melody));
    ASSERT_TRUE(card().piece());
    const std::string automatic = text("importTransposition");
    EXPECT_EQ(automatic.rfind("Auto (", 0), 0u) << automatic;
    // Two steps up and one down make +1, which tries both buttons and leaves a shift that can be
    // told from none.
    tap("transposeUp");
    tap("transposeUp");
    tap("transposeDown");
    EXPECT_EQ(text("importTransposition").find("+1 semitone: "), 0u) << text("importTransposition");
    EXPECT_NE(text("importTransposition").find("fits C1\u2013B6"), std::string::npos);
    EXPECT_NE(text("importSlices").find(" slices of "), std::string::npos);
    tap("importAdd");
    headless.frames(2);
    EXPECT_EQ(card().stage(), MidiImportCard::Stage::Closed);

    const std::vector<std::string> stored = storedPieces();
    ASSERT_EQ(stored.size(), 3u);
    std::string added;
    for (const std::string& piece : stored) {
        // Keeps the last path that matches; the two pieces of the fixture have other ids, so just
        // the new one can.
        added = piece.find("m_my-auld") != std::string::npos ? piece : added;
    }
    ASSERT_FALSE(added.empty());
    MusicData music = FileParser::load(added);
    // A semitone up: down again, it is the truth, every note and no other.
    for (NoteData& note : music.notes) {
        // One place down in the key list is one semitone. Each stored note was moved up by one, so
        // none sits at index 0 and the index can't fall below the list's start.
        note.name = KeyList::keynames[KeyList::findNoteIndex(note.name) - 1];
    }
    const test::CorpusScore score = test::scoreMusic(corpus + "auld-lang-syne-middle.mid", music);
    // Without a least number of notes, an empty melody would pass the equality below as 0 of 0.
    EXPECT_GT(score.melodyNotes, 50);
    EXPECT_EQ(score.matched, score.melodyNotes);
    EXPECT_EQ(score.added(), 0) << score.importedNotes << " imported";
    // The lookup throws when no row has the label, so this proves that the library lists the new
    // piece under its file name.
    EXPECT_NO_THROW(test::LibraryRows(headless.engine().root()).withLabel("auld-lang-syne-middle"));
}

// Cancel on the card or on the chooser stores nothing; the card closed
// during its preview leaves the piano silent.
TEST_F(MidiImportCardTest, CancelLeavesNothingStored) {
    std::filesystem::copy_file(corpus + "greensleeves-named.mid", files.path() + "/tune.mid");
    headless.engine().settings().setText(MidiFileChooser::folderSetting, files.path());
    tap("addMidiFile");
    tap("chooserCancel");
    EXPECT_FALSE(named("fileChooser").activeSelf());

    tap("addMidiFile");
    tap(entry("tune.mid"));
    headless.frames(2);
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Choosing);
    tap("importPreview");
    // Long enough for the preview to have passed its first note, so that the note count is above 0
    // before the card closes.
    headless.runFor(1.5);
    PianoPlayer& player = *named("importCard").getComponent<PianoPlayer>();
    EXPECT_GT(player.currentNote, 0) << "the preview is playing";
    tap("importCancel");
    EXPECT_FALSE(named("importCard").activeSelf());
    // The count at closing is compared with the count two seconds later; a preview still running
    // would have moved it on.
    const int played = player.currentNote;
    headless.runFor(2.0);
    EXPECT_EQ(player.currentNote, played) << "the preview stopped with the card";

    // Files dropped together come one after the other.
    std::filesystem::copy_file(corpus + "frere-jacques-chords.mid", files.path() + "/other.mid");
    // Both files are queued before a frame runs. The first gets the card, and the second has to
    // wait until that card is cancelled.
    headless.engine().input().queueDroppedFile(files.path() + "/tune.mid");
    headless.engine().input().queueDroppedFile(files.path() + "/other.mid");
    headless.frames(3);
    EXPECT_EQ(text("importTitle"), "Add tune.mid");
    tap("importCancel");
    headless.frames(2);
    EXPECT_EQ(text("importTitle"), "Add other.mid");
    EXPECT_EQ(card().stage(), MidiImportCard::Stage::Choosing);
    tap("importCancel");
    EXPECT_FALSE(named("importCard").activeSelf());
    EXPECT_EQ(storedPieces().size(), 2u);
    // The two pieces stored before, each its music, progress and note count.
    EXPECT_EQ(Files::listFiles(store).size(), 6u);
}

// What keeps a file or a choice from becoming a piece shows on the card,
// whole; nothing is stored.
TEST_F(MidiImportCardTest, ErrorsShowOnTheCardAndNothingIsStored) {
    const std::string folder = files.path();
    Files::writeText(folder + "/notes.mid", "these are not notes");
    // A well-formed file whose one track is empty: it can be read, so the failure has to come from
    // the lack of notes.
    test::MidiFileWriter().track({}).save(folder + "/silence.mid");
    Files::writeText(folder + "/tune.txt", "C4 E4 G4");
    // Four ways to fail: content that isn't MIDI, a file without notes, a wrong kind of file, and
    // a path where nothing exists. Each text is a part to look for in the message, not the whole
    // of it.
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
        // A new capture for each case, so the check below asks for exactly one error line, the
        // same text as on the card, with none left from the case before.
        LogCapture log;
        headless.engine().input().queueDroppedFile(folder + "/" + c.file);
        headless.frames(3);
        EXPECT_EQ(card().stage(), MidiImportCard::Stage::Failed);
        EXPECT_NE(text("importStatus").find(c.says), std::string::npos) << text("importStatus");
        EXPECT_EQ(log.errors(), std::vector<std::string>{text("importStatus")});
        EXPECT_FALSE(named("importAdd").activeInHierarchy());
        EXPECT_EQ(caption(named("importCancel")), "Close");
        // The card has to be closed here, or the next dropped file would wait behind it.
        tap("importCancel");
        EXPECT_EQ(card().stage(), MidiImportCard::Stage::Closed);
    }

    // A transposition beyond the keyboard: the importer's reason, and no Add.
    test::MidiFileWriter()
        .track({{60, 0, 96}, {64, 96, 96}, {67, 192, 96}})
        .save(folder + "/t.mid");
    headless.engine().input().queueDroppedFile(folder + "/t.mid");
    headless.frames(3);
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Choosing);
    // Steps down until the import gives no piece. The lowest note is C4, 36 semitones above C1, so
    // -36 still fits and -37 is the first to fail; the limit of 40 ends the loop should the
    // refusal never come.
    for (int i = 0; i < 40 && card().piece(); ++i) {
        tap("transposeDown");
    }
    EXPECT_NE(text("importTransposition").find("beyond C1\u2013B6"), std::string::npos)
        << text("importTransposition");
    EXPECT_EQ(text("importProblem"), "The melody runs from C4 to G4; transposed by -37 "
                                     "semitones it leaves the keyboard's C1 to B6.");
    EXPECT_FALSE(named("importAdd").activeInHierarchy());
    // The automatic choice brings back a shift that fits, and Add with it: a refused transposition
    // is no dead end.
    tap("transposeAuto");
    EXPECT_TRUE(named("importAdd").activeInHierarchy());
    tap("importCancel");
    EXPECT_EQ(storedPieces().size(), 2u);
}

// Over the whole corpus, through the card as a learner uses it: a file
// dropped, each of its tracks (or channels) tapped in turn; the best of them
// is the melody note for note. Prints the figure.
TEST_F(MidiImportCardTest, WithTheTrackChosenOnTheCardEveryCorpusMelodyIsWhole) {
    LogCapture quiet;
    int whole = 0;
    int suggestedWhole = 0;
    const std::vector<std::string> corpusFiles = test::corpusFiles();
    // One card serves the whole corpus, so each file is cancelled at the end of its turn, before
    // the next is dropped.
    for (const std::string& path : corpusFiles) {
        SCOPED_TRACE(path);
        headless.engine().input().queueDroppedFile(path);
        headless.frames(4);
        ASSERT_EQ(card().stage(), MidiImportCard::Stage::Choosing);
        double best = 0;
        // Each tap imports that voice anew, and the piece then on the card is scored against the
        // file's melody.
        for (std::size_t voice = 0; voice < card().voices().size(); ++voice) {
            tap(trackRow(voice));
            ASSERT_TRUE(card().piece()) << voice;
            const test::CorpusScore score = test::scoreMusic(path, *card().piece());
            // A single note that isn't in the melody makes the share 0, so a track that holds the
            // melody among other notes can't count as whole.
            const double share = score.added() == 0 ? score.share() : 0.0;
            best = std::max(best, share);
            // Adds 1 when the suggested voice is the whole melody. This figure is printed and not
            // checked, so a poorer suggestion fails no test.
            suggestedWhole += voice == card().suggested() && share == 1.0;
        }
        // The test asks for exactly 1.0, so one missed note fails the file; the loop goes on all
        // the same, and the printed figure covers the whole corpus.
        EXPECT_EQ(best, 1.0);
        whole += best == 1.0;
        tap("importCancel");
    }
    std::printf("With the track chosen on the card: %d of %zu corpus files whole (%.0f %%); the "
                "finder's suggestion whole on %d\n",
                whole, corpusFiles.size(), 100.0 * whole / corpusFiles.size(), suggestedWhole);
    // Every import was cancelled, so the store still holds just the fixture's two pieces.
    EXPECT_EQ(storedPieces().size(), 2u);
}

} // namespace
} // namespace ks

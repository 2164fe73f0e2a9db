/*
 * Checks how a piece's note range is found, turned into white-key numbers and used to size and
 * shift the on-screen keyboard. In the fitting tests, validateMusicAndGetMinMaxNotes() returns the
 * lowest and highest note index of a piece, and setPianoPos() moves the keyboard to such a pair.
 * Results are read from the keyboard object's rectangle and from captured log lines, whose wording
 * and order are checked too. A LogCapture has to exist before the call whose lines it should hold,
 * so its place in a test decides which lines count.
 */
#include "keyboard/MusicAnalyser.h"

#include "data/KeyList.h"
#include "keyboard/FittingCases.h"
#include "keyboard/KeyboardBuilder.h"
#include "keyboard/KeyboardScene.h"
#include "platform/Log.h"
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ks {
namespace {

using test::KeyboardScene;

NoteData note(std::string name, float time) {
    NoteData data;
    data.name = std::move(name);
    data.time = time;
    data.duration = 0.5f;
    return data;
}

// Notes a second apart.
std::vector<NoteData> piece(const std::vector<std::string>& names) {
    std::vector<NoteData> notes;
    for (const auto& name : names) {
        // The size before the push is the new note's index, so times run 0, 1, 2 and so on, far
        // enough apart to pass the same-time check of the validation.
        notes.push_back(note(name, static_cast<float>(notes.size())));
    }
    return notes;
}

// White keys are counted from C1 = 0, seven to an octave. A black key has no number of its own, so
// the flag picks a neighbour: C#3, index 25, gives 14 (C3) rounded down and 15 (D3) rounded up.
// For a white key the flag changes nothing, as C1 and B6 show.
TEST(MusicAnalyser, WhiteKeyNumbers) {
    struct Case {
        std::string note;
        bool roundToUp;
        int white;
    };
    const std::vector<Case> cases = {
        {"C1", false, 0},   {"C1", true, 0},   {"C#1", false, 0}, {"C#1", true, 1},
        {"E1", false, 2},   {"F1", false, 3},  {"B1", true, 6},   {"C2", false, 7},
        {"C#3", false, 14}, {"C#3", true, 15}, {"A#4", true, 27}, {"A#4", false, 26},
        {"B6", false, 41},  {"B6", true, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(MusicAnalyser::getWhiteKeyNumber(KeyList::findNoteIndex(c.note), c.roundToUp),
                  c.white);
    }
}

TEST(MusicAnalyser, WhiteKeyNumberLogsItsWorking) {
    LogCapture log;
    // 25 is 2 * 12 + 1: the first line shows the place in the octave, 1, and -1 because a black
    // key sits there. The second shows the result 15 and the 14 white keys of the two octaves
    // below. 43 is place 7, G; the 5 logged for it counts from one, so the result is 21 + 4 = 25.
    MusicAnalyser::getWhiteKeyNumber(25, true);
    MusicAnalyser::getWhiteKeyNumber(43, false);
    EXPECT_EQ(log.infos(), (std::vector<std::string>{
                               "FIND white key for note 25(True) 1  -1",
                               "white key for note 25(True) is 15    14",
                               "FIND white key for note 43(False) 7  5",
                               "white key for note 43(False) is 25    21",
                           }));
}

TEST(MusicAnalyser, NegativeNoteIndexHasNoWhiteKey) {
    EXPECT_THROW(MusicAnalyser::getWhiteKeyNumber(-1, false), std::invalid_argument);
}

TEST(MusicAnalyser, ValidationFindsLowestAndHighest) {
    LogCapture log;
    // E3 is 2 * 12 + 4 = 28 and G4 is 3 * 12 + 7 = 43. The lowest note stands in the middle and
    // the highest occurs twice, so neither order nor duplicates may matter.
    const auto minMax =
        MusicAnalyser().validateMusicAndGetMinMaxNotes(piece({"G4", "E3", "C#4", "G4"}));
    EXPECT_EQ(minMax, (std::array<int, 2>{28, 43}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(MusicAnalyser, ValidationLogsEachProblemAndGoesOn) {
    struct Case {
        std::string what;
        std::vector<NoteData> notes;
        std::vector<std::string> errors;
        std::array<int, 2> minMax;
    };
    // A same-time line carries the index of the earlier of the two notes, so a problem with the
    // first note is reported as index -1. A gap of 0.00005 counts as the same time, and so does a
    // step backwards. An absent name counts as index -1 and pulls the minimum down: 36 - (-1) = 37
    // is over the limit of 24 semitones. Without notes the pair comes back as 1000 and -10.
    const std::vector<Case> cases = {
        {"same time",
         {note("C3", 0.5f), note("D3", 1.0f), note("E3", 1.00005f)},
         {"Two notes press in same time. Note index: 1. 1 - 1.00005"},
         {24, 28}},
        {"earlier time",
         {note("C3", 1.0f), note("D3", 0.5f), note("E3", 0.5f)},
         {"Two notes press in same time. Note index: 0. 1 - 0.5",
          "Two notes press in same time. Note index: 1. 0.5 - 0.5"},
         {24, 28}},
        {"before the start",
         {note("C3", -1.0f)},
         {"Two notes press in same time. Note index: -1. -1 - -1"},
         {24, 24}},
        {"absent names",
         {note("C4", 0.0f), note("Db4", 1.0f), note("", 2.0f)},
         {"music contain absent notes 'Db4'", "music contain absent notes ''",
          "music contain too many keys"},
         {-1, 36}},
        {"more than two octaves", piece({"C3", "C#5"}), {"music contain too many keys"}, {24, 49}},
        {"two octaves", piece({"C3", "C5"}), {}, {24, 48}},
        {"no notes", {}, {}, {1000, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the errors of one case out of the next.
        LogCapture log;
        EXPECT_EQ(MusicAnalyser().validateMusicAndGetMinMaxNotes(c.notes), c.minMax);
        EXPECT_EQ(log.errors(), c.errors);
    }
}

TEST(MusicAnalyser, FitsTheKeyboardToThePiece) {
    for (const test::Fitting& c : test::fittings()) {
        SCOPED_TRACE(c.what);
        KeyboardScene scene(3, c.screenWidth, c.dpi);
        LogCapture log;
        MusicAnalyser analyser;
        // Two notes are enough for a case, since setPianoPos() receives nothing of the piece but
        // its lowest and highest index.
        analyser.setPianoPos(*scene.piano,
                             analyser.validateMusicAndGetMinMaxNotes(piece({c.lowest, c.highest})));
        EXPECT_EQ(scene.piano->firstOctaveNum, c.firstOctaveNum);
        EXPECT_EQ(scene.piano->object().rect.sizeDelta, (Vec2{c.width, KeyboardScene::areaHeight}));
        EXPECT_EQ(scene.piano->object().rect.anchoredPosition, (Vec2{c.posx, 0.0f}));
        // The log prints whole numbers, so the expected width and position are cut towards zero
        // with int() before they are compared.
        const std::string widthLine = "startNoteIndex=" + std::to_string(c.startNoteIndex) +
                                      " newWidth=" + std::to_string(int(c.width)) +
                                      " octaves.Length=3 posx=" + std::to_string(int(c.posx)) +
                                      "  posy=300";
        EXPECT_TRUE(log.contains(widthLine)) << widthLine;

        const Rect area = Layout::screenRect(*scene.area);
        // Points 3 pixels in from the area's left and right edges must fall on the expected
        // outermost keys. This ties the computed width and offset to where the keys really end up
        // on the screen.
        const Vec2 leftInside{area.x + 3.0f, area.y + area.height - 5.0f};
        const Vec2 rightInside{area.x + area.width - 3.0f, leftInside.y};
        EXPECT_TRUE(Layout::screenRect(scene.key(c.leftKey).object()).contains(leftInside));
        EXPECT_TRUE(Layout::screenRect(scene.key(c.rightKey).object()).contains(rightInside));
    }
}

TEST(MusicAnalyser, FittingLogsEveryStep) {
    KeyboardScene scene(3, 2048, 264.0f);
    LogCapture log;
    // C4 to E4 is white keys 21 to 23, the low end rounded down and the high end up. On this
    // screen three keys are added on each side, giving 18 to 26. As 18 is 2 * 7 + 4, the keyboard
    // starts 4 keys into its first octave. The 21 white keys of three octaves share a width of
    // 2333, about 111 each, and shifting by 4 of them gives -444.
    MusicAnalyser().setPianoPos(*scene.piano, {36, 40});
    EXPECT_EQ(log.infos(),
              (std::vector<std::string>{
                  "screenWidthInMM=197.04242",
                  "FIND white key for note 36(False) 0  1",
                  "white key for note 36(False) is 21    21",
                  "FIND white key for note 40(True) 4  3",
                  "white key for note 40(True) is 23    21",
                  "   minNote=21 maxNote=23 noteCount=3",
                  "after change  minNote=18 maxNote=26 noteCount=9",
                  "startNoteIndex=4 newWidth=2333 octaves.Length=3 posx=-444  posy=300",
              }));
    EXPECT_TRUE(log.errors().empty());
}

// Every note from lowest to highest, a second apart.
std::vector<NoteData> chromatic(const std::string& lowest, const std::string& highest) {
    std::vector<std::string> names;
    // Both ends are included. Both names must be in the table, as their indexes are used directly
    // to read keynames.
    for (int i = KeyList::findNoteIndex(lowest); i <= KeyList::findNoteIndex(highest); ++i) {
        names.emplace_back(KeyList::keynames[static_cast<std::size_t>(i)]);
    }
    return piece(names);
}

// The lesson's keyboard, as wide as the screen, fitted to pieces from the
// middle to the ends of the note-name table on phones to ultrawide monitors.
TEST(MusicAnalyser, EveryNoteOfThePieceHasAKeyInsideTheArea) {
    struct Screen {
        std::string what;
        int width;
        float dpi;
    };
    const std::vector<Screen> screens = {
        {"phone", 1080, 420.0f}, {"tablet", 2048, 264.0f},    {"desktop", 1920, 96.0f},
        {"4K", 3840, 163.0f},    {"ultrawide", 3440, 110.0f},
    };
    // The pairs take in one octave, the two-octave limit, both ends of the table, the whole table,
    // and a range with black keys at its ends, which has to round outwards to C1 and B6. The last
    // two are wider than two octaves; the validation logs that but still returns the range, so the
    // fitting goes on.
    const std::vector<std::pair<std::string, std::string>> pieces = {
        {"C4", "B4"}, {"C3", "C5"}, {"C1", "G1"}, {"F6", "B6"}, {"C1", "B6"}, {"C#1", "A#6"},
    };
    for (const Screen& screen : screens) {
        for (const auto& [lowest, highest] : pieces) {
            SCOPED_TRACE(screen.what + " " + lowest + ".." + highest);
            KeyboardScene scene(KeyboardBuilder::tableOctaves, screen.width, screen.dpi,
                                static_cast<float>(screen.width));
            MusicAnalyser analyser;
            const auto notes = chromatic(lowest, highest);
            analyser.setPianoPos(*scene.piano, analyser.validateMusicAndGetMinMaxNotes(notes));
            const Rect area = Layout::screenRect(*scene.area);
            for (const NoteData& note : notes) {
                const auto found = scene.piano->keys.find(note.name);
                // A missing key is recorded and skipped, so the remaining notes are still checked
                // and the end iterator is not dereferenced.
                if (found == scene.piano->keys.end()) {
                    ADD_FAILURE() << "no key for " << note.name;
                    continue;
                }
                const Object& key = found->second->object();
                const Rect rect = Layout::screenRect(key);
                EXPECT_TRUE(key.activeInHierarchy()) << note.name;
                // Truncated widths and offsets may put an edge a pixel out.
                EXPECT_GE(rect.x, area.x - 1.0f) << note.name;
                EXPECT_LE(rect.x + rect.width, area.x + area.width + 1.0f) << note.name;
                EXPECT_GT(rect.width, 0.0f) << note.name;
            }
        }
    }
}

TEST(MusicAnalyser, WideningStopsAtTheEndsOfTheTable) {
    struct Case {
        std::array<int, 2> range;
        std::string widened;
        std::string capped;
    };
    // Indexes 0 to 4 are white keys 0 to 2, widened by three on each side to -3 to 5; cutting at 0
    // leaves six keys. Indexes 69 to 71 are 40 to 41, widened to 37 to 44 and cut at 41, the last
    // white key, which leaves five. What is cut off at one end is not added at the other.
    const std::vector<Case> cases = {
        {{0, 4},
         "after change  minNote=-3 maxNote=5 noteCount=9",
         "range capped to the note-name table: minNote=0 maxNote=5 noteCount=6"},
        {{69, 71},
         "after change  minNote=37 maxNote=44 noteCount=8",
         "range capped to the note-name table: minNote=37 maxNote=41 noteCount=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widened);
        KeyboardScene scene(KeyboardBuilder::tableOctaves, 2048, 264.0f);
        LogCapture log;
        MusicAnalyser().setPianoPos(*scene.piano, c.range);
        const auto infos = log.infos();
        // The lines of interest are counted back from the end. The size is unsigned, so a log
        // shorter than three lines must stop the test here, before size() - 3 wraps around.
        ASSERT_GE(infos.size(), 3u);
        EXPECT_EQ(infos[infos.size() - 3], c.widened);
        EXPECT_EQ(infos[infos.size() - 2], c.capped);
        EXPECT_TRUE(infos.back().starts_with("startNoteIndex=")) << infos.back();
    }
}

TEST(MusicAnalyser, ScreenWithoutDpiUsesTheFallback) {
    KeyboardScene scene(3, 1080, 0.0f);
    LogCapture log;
    // With 160 dots per inch the width is 1080 / 160 * 25.4 = 171.45 mm. White keys 21 to 23 are
    // then widened by two on each side, to 19 to 25, where the wider screen of the step-by-step
    // test got three.
    MusicAnalyser().setPianoPos(*scene.piano, {36, 40});
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "the screen reports 0 dots per inch; fitting the keyboard with 160"}));
    EXPECT_TRUE(log.contains("screenWidthInMM=171.45"));
    EXPECT_TRUE(log.contains("after change  minNote=19 maxNote=25 noteCount=7"));
}

TEST(MusicAnalyser, UnplaceableRangeIsAnErrorThatChangesNothing) {
    // An empty piece gives 1000 and -10, a minimum above the maximum; a name outside the table
    // gives -1 as the minimum.
    for (const auto& names : {std::vector<std::string>{}, std::vector<std::string>{"C3", ""},
                              std::vector<std::string>{"C3", "H3"}}) {
        KeyboardScene scene(3);
        const RectTransform before = scene.piano->object().rect;
        MusicAnalyser analyser;
        const auto minMax = analyser.validateMusicAndGetMinMaxNotes(piece(names));
        // Starts after the validation, which logs absent names itself, so a line captured here can
        // come only from setPianoPos().
        LogCapture log;
        try {
            analyser.setPianoPos(*scene.piano, minMax);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("music cannot be fitted to the keyboard"),
                      std::string::npos);
        }
        EXPECT_TRUE(log.lines().empty());
        // The range has to be rejected before anything is written: the first octave is still the 1
        // a new keyboard starts with, and the rectangle is as it was.
        EXPECT_EQ(scene.piano->firstOctaveNum, 1);
        EXPECT_EQ(scene.piano->object().rect.sizeDelta, before.sizeDelta);
        EXPECT_EQ(scene.piano->object().rect.anchoredPosition, before.anchoredPosition);
    }
}

TEST(UIPiano, SetWidthWithoutOctavesLogsAndKeepsGoing) {
    test::HeadlessEngine headless;
    UIPiano* piano = nullptr;
    headless.engine().screen().heightPixels = 600;
    headless.build([&](Object& root) {
        Object& area = root.createChild("area");
        area.rect = RectTransform::at({0.0f, 0.5f}, {1000.0f, 300.0f});
        Object& keyboard = area.createChild("uiPiano");
        keyboard.rect = RectTransform::at({0.0f, 0.5f}, {1000.0f, 300.0f});
        piano = &keyboard.addComponent<UIPiano>();
    });
    LogCapture log;
    // Ten keys are asked of a keyboard that has none. The error is logged, yet the call runs to
    // its end: width and offset become 0 and the height of 300 stays.
    piano->setWidth(10, 2);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"no octaves defined"}));
    EXPECT_EQ(log.infos(), (std::vector<std::string>{
                               "startNoteIndex=2 newWidth=0 octaves.Length=0 posx=0  posy=300"}));
    EXPECT_EQ(piano->object().rect.sizeDelta, (Vec2{0.0f, 300.0f}));
}

TEST(UIPiano, SetWidthOfNoKeysGivesNoWidth) {
    KeyboardScene scene(3);
    // Zero and negative counts must both end in width 0 and offset 0, even with a start index of
    // 2, so no quotient of such a count may reach the rectangle.
    for (const int noteCount : {0, -4}) {
        scene.piano->setWidth(noteCount, 2);
        EXPECT_EQ(scene.piano->object().rect.sizeDelta.x, 0.0f);
        EXPECT_EQ(scene.piano->object().rect.anchoredPosition.x, 0.0f);
    }
}

} // namespace
} // namespace ks

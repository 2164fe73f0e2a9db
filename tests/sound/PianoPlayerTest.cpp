/*
 * Plays lists of notes through a PianoPlayer on a headless engine and compares the callbacks it
 * makes. The fixture turns each press, release and end into a line of text stamped with the time
 * since `begin`, so a whole playback is checked as one list of strings, order included. The tests
 * go from plain timing and speed to odd ranges, stopping, and playing without callbacks.
 */
#include "sound/PianoPlayer.h"

#include "platform/Log.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

NoteData note(std::string name, float time, float duration, float velocity = 1.0f) {
    NoteData data;
    data.name = std::move(name);
    data.time = time;
    data.duration = duration;
    data.velocity = velocity;
    return data;
}

// C3 and D3 in turn, each lasting until the next one is due: scale(3) is C3 at 0, D3 at 0.25 and
// C3 at 0.5, and ends at 0.75 s.
std::vector<NoteData> scale(int count) {
    std::vector<NoteData> notes;
    for (int i = 0; i < count; ++i) {
        notes.push_back(note(i % 2 ? "D3" : "C3", 0.25f * static_cast<float>(i), 0.25f));
    }
    return notes;
}

// A player on frames of 1/8 s, so that every time below is exact. Callbacks
// are recorded with their time since the playback began.
struct PianoPlayerTest : ::testing::Test {
    test::HeadlessEngine h{0.125};
    PianoPlayer* player = nullptr;
    std::vector<std::string> events;
    double begin = 0.0;
    LogCapture log;

    PianoPlayerTest() {
        h.build([&](Object& root) {
            player = &root.createChild("player").addComponent<PianoPlayer>();
        });
        player->setOnButtonPress([this](const std::string& name, float velocity) {
            record("press " + name + " " + logText(velocity));
        });
        player->setOnButtonUnPress([this](const std::string& name) { record("release " + name); });
        // Drops whatever was logged during the build, so that the tests on log lines see only what
        // the playback writes.
        log.clear();
    }
    void record(const std::string& what) {
        events.push_back(logText(h.now() - begin) + " " + what);
    }
    PianoPlayer::EndCallback endCallback() {
        return [this] { record("end"); };
    }
    // The end note comes before the start note, as in PianoPlayer::play. `begin` has to be set
    // before the call, because the first press is made inside it. The player reads the caller's
    // list rather than a copy, so `notes` must outlive the playback; a temporary would not do.
    void play(const std::vector<NoteData>& notes, int endNote, int startNote) {
        player->setMusic(notes);
        begin = h.now();
        player->play(endNote, startNote, endCallback());
    }
};

TEST_F(PianoPlayerTest, PlaysEachNoteAtItsTimeForItsDuration) {
    struct Case {
        std::string what;
        std::vector<NoteData> notes;
        int endNote;
        int startNote;
        std::vector<std::string> expected;
    };
    // The end note is exclusive: with end 4 and start 2 only E3 and F3 play, and times count from
    // the start note, so F3 comes at 12.75 - 12 = 0.75. Notes never overlap: the silent one runs
    // from 0.5 to 1.25 and holds back E3, which was due at 1. A nameless note takes its time but
    // makes no callbacks.
    const std::vector<Case> cases = {
        {"notes in time",
         {note("C3", 0.0f, 0.375f), note("E3", 0.5f, 0.375f, 0.5f), note("G3", 1.0f, 0.375f)},
         -1,
         0,
         {"0 press C3 1", "0.375 release C3", "0.5 press E3 0.5", "0.875 release E3",
          "1 press G3 1", "1.375 release G3", "1.375 end"}},
        {"a late note is pressed right after the previous release",
         {note("C3", 0.0f, 0.5f), note("E3", 0.25f, 0.5f)},
         -1,
         0,
         {"0 press C3 1", "0.5 release C3", "0.5 press E3 1", "1 release E3", "1 end"}},
        {"a start inside the piece is due at once",
         {note("C3", 0.0f, 0.5f), note("D3", 11.0f, 0.5f), note("E3", 12.0f, 0.5f),
          note("F3", 12.75f, 0.5f), note("G3", 20.0f, 0.5f)},
         4,
         2,
         {"0 press E3 1", "0.5 release E3", "0.75 press F3 1", "1.25 release F3", "1.25 end"}},
        {"a silent note keeps its timing",
         {note("C3", 0.0f, 0.25f), note("", 0.5f, 0.75f), note("E3", 1.0f, 0.25f)},
         -1,
         0,
         {"0 press C3 1", "0.25 release C3", "1.25 press E3 1", "1.5 release E3", "1.5 end"}},
        {"a note of no duration lasts a frame",
         {note("C3", 0.0f, 0.0f), note("E3", 0.0f, 0.0f)},
         2,
         0,
         {"0 press C3 1", "0.125 release C3", "0.125 press E3 1", "0.25 release E3", "0.25 end"}},
    };
    for (const Case& c : cases) {
        events.clear();
        play(c.notes, c.endNote, c.startNote);
        // Long enough for G3, 8 s after the start note in the third case, to show up if the end
        // note were passed.
        h.runFor(25.0);
        EXPECT_EQ(events, c.expected) << c.what;
        // After a full playback `currentNote` rests on the exclusive end, which for -1 is the size
        // of the list.
        EXPECT_EQ(player->currentNote,
                  c.endNote == -1 ? static_cast<int>(c.notes.size()) : c.endNote)
            << c.what;
    }
}

TEST_F(PianoPlayerTest, ASlowerSpeedStretchesTimesAndLengthsFromTheStartNote) {
    // The start note is due at once at any speed; what follows is stretched.
    const std::vector<NoteData> notes = {note("C3", 3.0f, 0.375f), note("E3", 3.375f, 0.375f),
                                         note("G3", 4.5f, 0.75f)};
    // Offsets from the start note and durations are both divided by the speed. At 0.5, G3 comes at
    // (4.5 - 3) / 0.5 = 3 and lasts 0.75 / 0.5 = 1.5, so it ends at 4.5. The speeds are chosen so
    // that the results still fall on whole frames of 1/8 s.
    const std::vector<std::pair<double, std::vector<std::string>>> cases = {
        {0.5,
         {"0 press C3 1", "0.75 release C3", "0.75 press E3 1", "1.5 release E3", "3 press G3 1",
          "4.5 release G3", "4.5 end"}},
        {0.75,
         {"0 press C3 1", "0.5 release C3", "0.5 press E3 1", "1 release E3", "2 press G3 1",
          "3 release G3", "3 end"}},
        // A speed that is not positive plays as written.
        {0.0,
         {"0 press C3 1", "0.375 release C3", "0.375 press E3 1", "0.75 release E3",
          "1.5 press G3 1", "2.25 release G3", "2.25 end"}},
    };
    for (const auto& [speed, expected] : cases) {
        events.clear();
        player->speed = speed;
        play(notes, -1, 0);
        h.runFor(6.0);
        EXPECT_EQ(events, expected) << "speed " << speed;
    }
}

TEST_F(PianoPlayerTest, TheFirstPressComesBeforePlayReturnsAndTheLineShowsTheArguments) {
    const auto notes = scale(10);
    play(notes, -1, 0);
    // No frame has run yet, so this press was made within play itself.
    EXPECT_THAT(events, ElementsAre("0 press C3 1"));
    EXPECT_THAT(log.infos(), ElementsAre("startNote=0  endNote=-1"));
    h.runFor(3.0);
    // Ten presses, ten releases and one end. The last note starts at 9 * 0.25 = 2.25 and is
    // released at 2.5.
    EXPECT_EQ(events.size(), 21u);
    EXPECT_EQ(events.back(), "2.5 end");
    EXPECT_THAT(log.errors(), IsEmpty());
}

TEST_F(PianoPlayerTest, PlayMusicDoesNothingUntilItRuns) {
    const auto notes = scale(3);
    player->setMusic(notes);
    // Creating the routine runs none of its body: not even the line with the arguments is logged,
    // however many frames pass.
    Routine routine = player->playMusic(-1, 0, endCallback());
    h.frames(3);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(log.lines(), IsEmpty());

    begin = h.now();
    // Starting the routine runs it at once up to its first wait, so the first press needs no
    // frame.
    player->startRoutine(std::move(routine));
    EXPECT_THAT(events, ElementsAre("0 press C3 1"));
}

TEST_F(PianoPlayerTest, AnEmptyOrReversedRangeEndsAtOnceWithAnErrorLine) {
    const auto notes = scale(10);
    play(notes, 3, 3);
    EXPECT_THAT(events, ElementsAre("0 end"));
    // Start 5 and end 2. The end callback still comes, so a caller waiting for it is not left
    // hanging, and the error line names the start first.
    play(notes, 2, 5);
    EXPECT_THAT(events, ElementsAre("0 end", "0 end"));
    EXPECT_THAT(log.infos(), ElementsAre("startNote=3  endNote=3", "startNote=5  endNote=2"));
    EXPECT_THAT(log.errors(), ElementsAre("PianoPlayer.play invalid start and end notes 3-3",
                                          "PianoPlayer.play invalid start and end notes 5-2"));
    h.runFor(1.0);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(PianoPlayerTest, AStartOutsideTheListPlaysNothingAndDoesNotEnd) {
    const auto notes = scale(10);
    const std::vector<NoteData> none;
    // An empty list with start 0 is handled as a start outside the list, not as an empty range: no
    // error line and no end callback. The same goes for a start equal to the size and for a
    // negative one. A caller that waits for the end would wait forever in these cases.
    play(none, -1, 0);
    play(notes, -1, 10);
    play(notes, 12, -1);
    h.runFor(1.0);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(log.infos(), ElementsAre("startNote=0  endNote=-1", "startNote=10  endNote=-1",
                                         "startNote=-1  endNote=12"));
    EXPECT_THAT(log.errors(), IsEmpty());
    EXPECT_EQ(player->getNoteCount(), 10);
}

TEST_F(PianoPlayerTest, AnEndBeyondTheListPlaysToTheLastNoteWithoutEnding) {
    const auto notes = scale(3);
    play(notes, 8, 1);
    h.runFor(2.0);
    EXPECT_THAT(events, ElementsAre("0 press D3 1", "0.25 release D3", "0.25 press C3 1",
                                    "0.5 release C3"));
    // Playing stops at the size of the list, 3, and never reaches the requested end of 8, which is
    // why no end is reported.
    EXPECT_EQ(player->currentNote, 3);
    EXPECT_THAT(log.errors(), IsEmpty());
}

TEST_F(PianoPlayerTest, StopInTheMiddleOfANoteReleasesNothingAndDoesNotEnd) {
    const auto notes = scale(3);
    play(notes, -1, 0);
    // Three frames in, halfway through D3, which sounds from 0.25 to 0.5.
    h.runFor(0.375);
    player->stop();
    h.runFor(2.0);
    EXPECT_THAT(events, ElementsAre("0 press C3 1", "0.25 release C3", "0.25 press D3 1"));
    // The index stays on the interrupted note. Its release never comes, so whoever stops the
    // player has to silence that note.
    EXPECT_EQ(player->currentNote, 1);
}

TEST_F(PianoPlayerTest, PlaysTheCallersListAsItIsAndSilentlyWithoutCallbacks) {
    std::vector<NoteData> notes = scale(2);
    player->setMusic(notes);
    // Changed after setMusic and still heard in the playback: the player keeps hold of the
    // caller's list.
    notes[0].name = "A5";
    notes[0].velocity = 0.25f;
    begin = h.now();
    player->play(-1, 0, endCallback());
    EXPECT_THAT(events, ElementsAre("0 press A5 0.25"));

    h.runFor(1.0);
    events.clear();
    // The first playback has run out by now. Without press and release callbacks the notes keep
    // their timing, so the end still comes after 2 * 0.25 = 0.5 s.
    player->onButtonPress = nullptr;
    player->onButtonUnPress = nullptr;
    begin = h.now();
    player->play(-1, 0, endCallback());
    h.runFor(1.0);
    EXPECT_THAT(events, ElementsAre("0.5 end"));
}

} // namespace
} // namespace ks

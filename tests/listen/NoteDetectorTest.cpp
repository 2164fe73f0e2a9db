#include "listen/ListenClips.h"
#include "listen/TuningOffset.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// Each kind of difficulty once, rendered by tools/render-test-audio from
// pianos other than the app's own; the floors are a little under what the
// detector does today, so that a change for the worse shows.
struct Clip {
    const char* name;
    double leastRecall;
    int mostFalse;
};

class NoteDetectorClips : public ::testing::TestWithParam<Clip> {};

TEST_P(NoteDetectorClips, HearsTheNotesStruck) {
    const Clip clip = GetParam();
    const auto truth = test::truthOf(clip.name);
    const test::Score score = test::score(truth, test::detect(clip.name));
    EXPECT_GE(score.matched, clip.leastRecall * score.struck)
        << score.matched << " of " << score.struck;
    EXPECT_LE(score.falseNotes(), clip.mostFalse);
}

INSTANTIATE_TEST_SUITE_P(Material, NoteDetectorClips,
                         ::testing::Values(
                             // 8 notes a second.
                             Clip{"fast-run-musescore-clean", 0.95, 0},
                             // Each key struck four times in a row, in a room.
                             Clip{"repeated-timgm-room", 0.95, 0},
                             // Leaps over two octaves, in pink noise.
                             Clip{"leaps-csound-noise", 0.9, 0},
                             // A whole piano 30 cents flat.
                             Clip{"scale-musescore-detune-30", 0.9, 1},
                             // Speech and no piano: its voiced stretches are
                             // no notes.
                             Clip{"none-speech", 1.0, 0}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

// The same notes rendered in tune and 30 cents flat: the sound font's own
// samples are not exactly at A4 = 440 Hz either.
TEST(NoteDetector, LearnsAFlatPianosOffsetFromItsFirstNotes) {
    double inTune = 0.0;
    double flat = 0.0;
    test::detect("scale-musescore-clean", &inTune);
    test::detect("scale-musescore-detune-30", &flat);
    EXPECT_NEAR(flat - inTune, -30.0, 6.0) << "in tune " << inTune << ", flat " << flat;
}

TEST(TuningOffset, IsTheMedianOfTheFirstNotesWithinThePianosTuned430To450) {
    struct Case {
        double cents;
        double learnt;
    };
    for (const Case c : {Case{-30.0, -30.0}, Case{25.0, 25.0}, Case{-45.0, -39.8}}) {
        TuningOffset tuning;
        for (int i = 0; i < TuningOffset::learntFrom; ++i) {
            // One stray note does not move the median.
            const double stray = i == 3 ? 20.0 : 0.0;
            EXPECT_EQ(tuning.noteOf(60.0 + (c.cents + stray) / 100.0), 60) << c.cents;
        }
        EXPECT_TRUE(tuning.isLearnt());
        EXPECT_NEAR(tuning.cents(), c.learnt, 0.01) << c.cents;
    }
}

TEST(TuningOffset, ReadsANoteOfAFlatPianoAgainstItsOffset) {
    TuningOffset tuning;
    for (int i = 0; i < TuningOffset::learntFrom; ++i) {
        tuning.noteOf(60.0 - 0.38);
    }
    // 55 cents under C4: B3 on a piano in tune, C4 on this one.
    EXPECT_EQ(tuning.noteOf(60.0 - 0.55), 60);
    EXPECT_NEAR(tuning.centsFromNote(60.0 - 0.55), -17.0, 0.01);
}

} // namespace
} // namespace ks

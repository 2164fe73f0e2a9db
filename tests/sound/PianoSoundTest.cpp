/*
 * Measures what a Piano really sounds like by pressing notes on a LoopbackPiano and reading back
 * the rendered audio. Each test notes the engine time, presses or releases, runs the engine, and
 * then takes the stretch of the left channel that starts from that time. A stretch can be read
 * only after the engine has run past it.
 */
#include "sound/LoopbackPiano.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ks {
namespace {

using test::noteFrequency;
using test::rmsOf;

constexpr int rate = LoopbackAudioDevice::sampleRate;

// Steady sine tones recorded at C2, C3 and C4, so that pitch and level can be
// measured exactly in the mix.
struct PianoSoundTest : ::testing::Test {
    test::LoopbackPiano piano{{test::sineClip("C2", noteFrequency(12), 4.0),
                               test::sineClip("C3", noteFrequency(24), 4.0),
                               test::sineClip("C4", noteFrequency(36), 4.0)}};

    // Plays a note and gives the level of its steady part.
    double levelOf(const std::string& note, float velocity) {
        // The window runs from 0.1 to 0.35 s after the press, clear of the onset and of the
        // release at 0.4 s. The release takes the note off the pressed list, which stop alone
        // would not do, and stop then cuts the fade so that it does not leak into the next
        // measurement.
        const double start = piano.now();
        piano.piano().onButtonPress(note, velocity);
        piano.engine().runFor(0.4);
        piano.piano().onButtonUnPress(note);
        piano.piano().stop();
        return rmsOf(piano.left(start + 0.1, 0.25));
    }
};

TEST_F(PianoSoundTest, ANoteSoundsAtTheNearestSampleShiftedInPitch) {
    struct Case {
        std::string note;
        double sampleHz;
        int semitones;
    };
    for (const Case& c : {Case{"E3", noteFrequency(24), 4}, Case{"C1", noteFrequency(12), -12},
                          Case{"F#3", noteFrequency(24), 6}, Case{"A#4", noteFrequency(36), 10}}) {
        const double start = piano.now();
        piano.piano().onButtonPress(c.note, 1.0f);
        piano.engine().runFor(0.5);
        piano.piano().stop();
        // A semitone is a factor of 2^(1/12): C1 is C2 at 2^(-12/12) = 0.5 times its frequency,
        // and A#4 is C4 at 2^(10/12), about 1.78.
        const double expected = c.sampleHz * std::pow(2.0, c.semitones / 12.0);
        const double measured = test::pitchOf(piano.left(start + 0.05, 0.4), rate, expected);
        EXPECT_NEAR(measured / expected, 1.0, 0.005) << c.note << " measured " << measured;
    }
}

TEST_F(PianoSoundTest, TheLevelFollowsTheVelocity) {
    const double full = levelOf("E3", 1.0f);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(levelOf("E3", 0.4f) / full, 0.4, 0.01);
    // Velocity 0 plays at full volume, not silently.
    EXPECT_NEAR(levelOf("E3", 0.0f) / full, 1.0, 0.01);
}

TEST_F(PianoSoundTest, AReleasedNoteFadesOutWithinAFewTenthsWhileAHeldOneRings) {
    auto levelAt = [&](double from, double seconds) { return rmsOf(piano.left(from, seconds)); };
    const double heldPressed = piano.now();
    piano.piano().onButtonPress("C2", 1.0f);
    piano.engine().runFor(0.2);
    const double heldAlone = levelAt(heldPressed + 0.05, 0.15);

    const double bothPressed = piano.now();
    piano.piano().onButtonPress("C4", 1.0f);
    piano.engine().runFor(0.3);
    const double both = levelAt(bothPressed + 0.1, 0.2);
    // Two equal tones of different pitch add up to about 1.41 times the RMS of one, so 1.3 shows
    // that both are sounding.
    ASSERT_GT(both, 1.3 * heldAlone);

    const double released = piano.now();
    piano.piano().onButtonUnPress("C4");
    piano.engine().runFor(0.7);
    double previous = both;
    for (double after = 0.05; after < 0.3; after += 0.05) {
        const double level = levelAt(released + after, 0.05);
        EXPECT_LT(level, previous) << after << " s after the release";
        previous = level;
    }
    // From 0.4 s on only the held note is left, as loud as ever.
    EXPECT_NEAR(levelAt(released + 0.4, 0.3) / heldAlone, 1.0, 0.01);
}

TEST_F(PianoSoundTest, StopSilencesEverythingAtOnce) {
    piano.piano().onButtonPress("C3", 1.0f);
    piano.piano().onButtonPress("E3", 1.0f);
    piano.piano().onButtonUnPress("E3");
    piano.engine().runFor(0.2);
    const double stopped = piano.now();
    ASSERT_GT(rmsOf(piano.left(stopped - 0.05, 0.05)), 0.1);

    piano.piano().stop();
    piano.engine().runFor(0.2);
    // Exactly zero from the moment of the stop, for the held C3 and the fading E3 alike. The
    // pressed list is left as it was.
    EXPECT_EQ(test::peakOf(piano.left(stopped, 0.2)), 0.0f);
    EXPECT_TRUE(piano.piano().isPressed("C3"));
}

} // namespace
} // namespace ks

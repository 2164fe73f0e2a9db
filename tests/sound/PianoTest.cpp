/*
 * Checks the logic of Piano without rendering sound: first the two static functions that choose a
 * sample and its pitch ratio, then a whole piano on silent voices. A press lists the note in
 * `pressedButtons` and plays its voice; a release moves it to `unPressedButtons`, where each frame
 * lowers the volume until the note is dropped. The tests read these lists, the voices and a trace
 * of every voice play and stop.
 */
#include "sound/Piano.h"

#include "platform/Log.h"
#include "platform/TracingAudioDevice.h"
#include "platform/null/SilentAudioDevice.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Clips = std::vector<std::shared_ptr<const AudioClip>>;

// The number of samples follows from the clip's own rate, so a voice plays for the given seconds.
// The default of 10 s outlasts every fade in these tests.
std::shared_ptr<const AudioClip> silentClip(std::string name, double seconds = 10.0) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples.assign(static_cast<std::size_t>(seconds * clip->sampleRate), 0.0f);
    return clip;
}

// Notes are counted in semitones from C1 = 0, so E3 is 28, but the result is a position in
// `existing`, not a note. 30 is six away from both 24 and 36, and the one listed first wins. An
// empty list also gives 0, so the caller has to check for that case itself.
TEST(PianoNearestNoteTest, PicksTheNearestSampleAndTheEarlierOneOnATie) {
    struct Case {
        int target;
        std::vector<int> existing;
        int expected;
    };
    const std::vector<Case> cases = {
        {28, {12, 24, 36}, 1}, // E3 from C3
        {0, {12, 24, 36}, 0},  // C1 from C2, below every sample
        {71, {12, 24, 36}, 2}, // B6 from C4, above every sample
        {30, {12, 24, 36}, 1}, // F#3: as near to C3 as to C4
        {30, {36, 24, 12}, 0}, // ... and the earlier clip wins
        {36, {36, 36}, 0},
        {0, {-1, 12}, 0}, // a clip that is no note counts one below C1
        {5, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Piano::getNearestNoteIndex(c.target, c.existing), c.expected)
            << "target " << c.target;
    }
}

TEST(PianoPitchRatioTest, ShiftsInEqualTemperament) {
    struct Case {
        int target;
        int sample;
        float ratio;
    };
    // The ratio is 2^((target - sample) / 12): 28 from 24 gives 2^(4/12) = 1.26, and 0 from -1
    // gives 2^(1/12) = 1.059.
    for (const Case& c :
         {Case{24, 24, 1.0f}, Case{28, 24, 1.2599210f}, Case{31, 24, 1.4983071f}, Case{0, 12, 0.5f},
          Case{71, 36, 7.5509945f}, Case{0, -1, 1.0594631f}, Case{30, 36, 0.70710677f}}) {
        EXPECT_NEAR(Piano::pitchRatio(c.target, c.sample), c.ratio, 1e-6f)
            << c.target << " from " << c.sample;
    }
}

// A piano on silent voices that play for their clip's length, with frames of
// 0.1 s; every voice play and stop is recorded.
struct PianoTest : ::testing::Test {
    test::HeadlessEngine h{0.1};
    std::vector<std::string> trace;
    Piano* piano = nullptr;

    PianoTest() {
        h.engine().setAudio(std::make_unique<TracingAudioDevice>(
            std::make_unique<SilentAudioDevice>(h.engine().time()),
            [this](bool play, const std::string& note, float volume, float /*pitch*/) {
                // The volume is the one at that moment, so a "stop" line also shows how far a fade
                // had come.
                trace.push_back((play ? "play " : "stop ") + note + " " + logText(volume));
            }));
    }
    // A new screen with a piano on the clips.
    void build(Clips clips) {
        // The clips are assigned inside the callback because the piano has made its voices from
        // them by the time build returns; the tests look into `voices` without running a frame.
        // Each build also points `piano` at the new one.
        h.build([&](Object& root) {
            piano = &root.createChild("piano").addComponent<Piano>();
            piano->notes = std::move(clips);
        });
    }
    void buildC2C3C4() { build({silentClip("C2"), silentClip("C3"), silentClip("C4")}); }
    Voice& voice(const std::string& note) { return *piano->voices.at(note); }
};

TEST_F(PianoTest, EveryNoteGetsTheNearestSampleShiftedInPitch) {
    struct Case {
        std::vector<std::string> clipOrder;
        std::string note;
        std::string clip;
        float pitch;
    };
    const std::vector<std::string> upward = {"C2", "C3", "C4"};
    const std::vector<std::string> downward = {"C4", "C3", "C2"};
    // In the last case "nonsense" is no note and counts as -1. C#1 is 1, so it lies two semitones
    // from that clip and 23 from C3, and plays "nonsense" at 2^(2/12) = 1.122.
    const std::vector<Case> cases = {
        {upward, "E3", "C3", 1.2599210f},
        {upward, "C1", "C2", 0.5f},
        {upward, "F#3", "C3", 1.4142135f},
        {downward, "F#3", "C4", 0.70710677f},
        {upward, "C4", "C4", 1.0f},
        {upward, "B6", "C4", 7.5509945f},
        {{"C3", "nonsense"}, "C#1", "nonsense", 1.1224620f},
    };
    for (const Case& c : cases) {
        Clips clips;
        for (const std::string& name : c.clipOrder) {
            clips.push_back(silentClip(name));
        }
        build(clips);
        // One voice for each key from C1 to B6, six octaves of twelve, however few clips there
        // are.
        ASSERT_EQ(piano->voices.size(), 72u);
        EXPECT_EQ(voice(c.note).clip()->name, c.clip) << c.note;
        EXPECT_NEAR(voice(c.note).pitch(), c.pitch, 1e-6f) << c.note;
    }
    EXPECT_TRUE(trace.empty());
}

TEST_F(PianoTest, VelocityIsTheVolumeAndZeroMeansFull) {
    buildC2C3C4();
    piano->onButtonPress("E3", 0.4f);
    EXPECT_FLOAT_EQ(voice("E3").volume(), 0.4f);
    piano->onButtonPress("G3", 0.0f);
    EXPECT_FLOAT_EQ(voice("G3").volume(), 1.0f);
    EXPECT_TRUE(voice("E3").isPlaying());
    EXPECT_THAT(piano->pressedButtons, ElementsAre("E3", "G3"));
}

TEST_F(PianoTest, AReleasedNoteFadesByThreePerSecondThenIsLeftAlone) {
    buildC2C3C4();
    piano->onButtonPress("E3", 1.0f);
    piano->onButtonUnPress("E3");
    EXPECT_TRUE(piano->pressedButtons.empty());
    EXPECT_THAT(piano->unPressedButtons, ElementsAre("E3"));

    // Three per second is 0.3 in a frame of 0.1 s: 1, 0.7, 0.4, 0.1.
    for (const float expected : {0.7f, 0.4f, 0.1f}) {
        h.frames(1);
        EXPECT_NEAR(voice("E3").volume(), expected, 1e-5f);
    }
    // The fourth frame takes the volume to zero or below but leaves the note listed; only the next
    // frame finds it faded and drops it. The voice is not stopped: it plays on unheard, so the
    // trace holds no "stop".
    h.frames(1);
    EXPECT_LE(voice("E3").volume(), 0.0f);
    EXPECT_THAT(piano->unPressedButtons, ElementsAre("E3"));
    h.frames(1);
    EXPECT_TRUE(piano->unPressedButtons.empty());
    EXPECT_TRUE(voice("E3").isPlaying());
    EXPECT_THAT(trace, ElementsAre("play E3 1"));
}

TEST_F(PianoTest, PressingAFadingNoteEndsTheFadeAndRestartsIt) {
    buildC2C3C4();
    piano->onButtonPress("E3", 1.0f);
    piano->onButtonPress("C3", 1.0f);
    piano->onButtonUnPress("E3");
    piano->onButtonUnPress("C3");
    h.frames(1);

    // Only E3 leaves the fade list; C3 goes on fading. The old sound is stopped at 0.7, after one
    // frame of fade, before the new one starts at its own volume.
    piano->onButtonPress("E3", 0.5f);
    EXPECT_THAT(piano->unPressedButtons, ElementsAre("C3"));
    EXPECT_FLOAT_EQ(voice("E3").volume(), 0.5f);
    EXPECT_THAT(trace, ElementsAre("play E3 1", "play C3 1", "stop E3 0.7", "play E3 0.5"));
    // Had E3 stayed on the fade list, this frame would have taken it down to 0.2.
    h.frames(1);
    EXPECT_FLOAT_EQ(voice("E3").volume(), 0.5f);
}

TEST_F(PianoTest, ANotePressedTwiceStaysPressedUntilReleasedTwice) {
    buildC2C3C4();
    piano->onButtonPress("A3", 1.0f);
    piano->onButtonPress("A3", 1.0f);
    // The pressed list holds the note once per press, and a release takes off one entry.
    piano->onButtonUnPress("A3");
    EXPECT_TRUE(piano->isPressed("A3"));
    piano->onButtonUnPress("A3");
    EXPECT_FALSE(piano->isPressed("A3"));
    EXPECT_FALSE(piano->isPressed("B3"));
}

TEST_F(PianoTest, ReleasingANoteWhoseClipHasEndedStartsNoFade) {
    build({silentClip("C3", 0.25)});
    piano->onButtonPress("C3", 1.0f);
    // 0.3 s, past the end of the 0.25 s clip.
    h.frames(3);
    ASSERT_FALSE(voice("C3").isPlaying());

    // The release still clears the pressed list, but a voice that no longer plays is not put on
    // the fade list.
    piano->onButtonUnPress("C3");
    EXPECT_TRUE(piano->pressedButtons.empty());
    EXPECT_TRUE(piano->unPressedButtons.empty());
}

TEST_F(PianoTest, StopSilencesEveryListedNoteAndKeepsTheLists) {
    buildC2C3C4();
    piano->onButtonPress("C3", 1.0f);
    piano->onButtonPress("E3", 1.0f);
    piano->onButtonUnPress("E3");
    h.frames(1);

    piano->stop();
    EXPECT_FALSE(voice("C3").isPlaying());
    EXPECT_FALSE(voice("E3").isPlaying());
    // Stop touches the voices and not the lists, so a held key still needs its release. The next
    // frame drops E3 because its voice is no longer playing, and leaves its volume at the 0.7 it
    // had reached.
    EXPECT_TRUE(piano->isPressed("C3"));
    EXPECT_THAT(piano->unPressedButtons, ElementsAre("E3"));
    h.frames(1);
    EXPECT_TRUE(piano->unPressedButtons.empty());
    EXPECT_FLOAT_EQ(voice("E3").volume(), 0.7f);
}

TEST_F(PianoTest, AnUnknownNoteThrowsNamingItAndIsNotListed) {
    buildC2C3C4();
    piano->onButtonPress("C3", 1.0f);
    trace.clear();
    // Names are case-sensitive, and C7 lies just above the highest key, B6.
    for (const std::string note : {"H2", "c3", "C7", ""}) {
        try {
            piano->onButtonPress(note, 1.0f);
            ADD_FAILURE() << "'" << note << "' was played";
        } catch (const std::out_of_range& error) {
            EXPECT_THAT(error.what(), HasSubstr("'" + note + "'"));
        }
        // The name has to be looked up before it is listed; otherwise a bad entry would stay
        // behind for stop and the later frames to trip over.
        EXPECT_THAT(piano->pressedButtons, ElementsAre("C3"));
        EXPECT_THROW(piano->onButtonUnPress(note), std::out_of_range);
        EXPECT_THROW(piano->play(note, 1.0f), std::out_of_range);
    }
    EXPECT_TRUE(trace.empty());

    // Stop still silences the real note.
    piano->stop();
    EXPECT_FALSE(voice("C3").isPlaying());
}

TEST_F(PianoTest, WithoutSamplesEveryNoteIsSilentAfterOneErrorLine) {
    // Capturing starts before the build, since that is when the error line is written.
    LogCapture log;
    build({});
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(piano->voices.size(), 72u);

    // The voices exist even without clips, so a press finds its note and lists it as usual.
    // Nothing plays, and so the release has no sound to fade.
    piano->onButtonPress("C3", 1.0f);
    EXPECT_TRUE(piano->isPressed("C3"));
    EXPECT_FALSE(voice("C3").isPlaying());
    piano->onButtonUnPress("C3");
    EXPECT_TRUE(piano->unPressedButtons.empty());
}

} // namespace
} // namespace ks

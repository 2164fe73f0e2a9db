#include "sound/LoopbackPiano.h"

#include "data/KeyList.h"
#include "platform/sndfile/AudioClipLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace ks {
namespace {

constexpr int rate = LoopbackAudioDevice::sampleRate;
// The sound font's own tuning is within about 10 cents; what this catches is
// a wrong sample, a wrong shift, an octave slip or a badly tuned render.
constexpr double toleranceCents = 15.0;
// Between two neighbouring keys, a step this big in loudness is heard as an
// uneven touch.
constexpr double maxNeighbourStepLu = 1.5;
// Over the whole keyboard: the gentle fall towards the treble and the small
// changes that a pitch shift brings, but no drift of one key on the next.
constexpr double maxSpreadLu = 4.5;
// The onset fades in over this many samples; a clip that starts on a step
// clicks.
constexpr std::size_t fadeInSamples = 32;
constexpr float maxStartLevel = 0.01f;

// The committed samples, and every note of the keyboard played once from them
// through the real mix, each from its press on.
class PianoSamplesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips_ = AudioClipLoader::loadDirectory(std::string(KS_SOURCE_DIR) + "/assets/samples");
        ASSERT_EQ(clips_.size(), 24u);
        test::LoopbackPiano piano(clips_);
        for (int index = 0; index < KeyList::noteCount; ++index) {
            const std::string note(KeyList::keynames[index]);
            const double start = piano.now();
            piano.piano().onButtonPress(note, 1.0f);
            piano.engine().runFor(soundSeconds);
            piano.piano().stop();
            piano.engine().frames(1);
            sounds_.push_back(piano.left(start, soundSeconds));
        }
    }
    static void TearDownTestSuite() {
        clips_.clear();
        sounds_.clear();
    }

    // Part of a note's sound, in seconds from its press.
    static std::span<const float> sound(int noteIndex, double from, double seconds) {
        const std::span<const float> whole = sounds_[static_cast<std::size_t>(noteIndex)];
        return whole.subspan(static_cast<std::size_t>(from * rate),
                             static_cast<std::size_t>(seconds * rate));
    }
    static std::string nameOf(int noteIndex) { return std::string(KeyList::keynames[noteIndex]); }

    static constexpr double soundSeconds = 1.6;
    static inline std::vector<std::shared_ptr<const AudioClip>> clips_;
    static inline std::vector<std::vector<float>> sounds_;
};

TEST_F(PianoSamplesTest, EveryNoteSoundsAtItsOwnPitch) {
    for (int index = 0; index < KeyList::noteCount; ++index) {
        // Past the hammer's noise, for long enough to resolve the lowest notes.
        const double expected = test::noteFrequency(index);
        const double measured = test::pitchOf(sound(index, 0.1, 1.5), rate, expected);
        EXPECT_NEAR(test::centsBetween(measured, expected), 0.0, toleranceCents)
            << nameOf(index) << " sounds at " << measured << " Hz instead of " << expected << " Hz";
    }
}

TEST_F(PianoSamplesTest, NeighbouringKeysSoundAlikeInLoudness) {
    std::vector<double> loudness;
    for (int index = 0; index < KeyList::noteCount; ++index) {
        loudness.push_back(test::loudnessOf(sound(index, 0.0, 1.0), rate));
    }
    for (int index = 1; index < KeyList::noteCount; ++index) {
        const double previous = loudness[static_cast<std::size_t>(index - 1)];
        const double current = loudness[static_cast<std::size_t>(index)];
        EXPECT_LE(std::fabs(current - previous), maxNeighbourStepLu)
            << nameOf(index - 1) << " " << previous << " LUFS, " << nameOf(index) << " " << current
            << " LUFS";
    }
    const auto [quietest, loudest] = std::ranges::minmax(loudness);
    EXPECT_LE(loudest - quietest, maxSpreadLu) << "from " << quietest << " to " << loudest;
}

TEST_F(PianoSamplesTest, EveryClipFadesInFromSilence) {
    for (const auto& clip : clips_) {
        ASSERT_GT(clip->samples.size(), fadeInSamples);
        const std::span<const float> onset(clip->samples.data(), fadeInSamples);
        EXPECT_LE(test::peakOf(onset.first(4)), maxStartLevel) << clip->name << " starts on a step";
        // Within the fade no sample rises above a straight ramp to full scale.
        for (std::size_t i = 0; i < onset.size(); ++i) {
            const float ramp = maxStartLevel + static_cast<float>(i) / fadeInSamples;
            EXPECT_LE(std::fabs(onset[i]), ramp) << clip->name << " sample " << i;
        }
    }
}

} // namespace
} // namespace ks

#include "sound/LoopbackPiano.h"

#include "data/KeyList.h"
#include "platform/sndfile/AudioClipLoader.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// The sound font's own tuning drifts by up to about 25 cents; what this
// catches is a wrong sample, a wrong shift or an octave slip.
constexpr double toleranceCents = 30.0;

TEST(PianoSamplesTest, EveryNoteSoundsAtItsOwnPitch) {
    const auto clips =
        AudioClipLoader::loadDirectory(std::string(KS_SOURCE_DIR) + "/assets/samples");
    ASSERT_EQ(clips.size(), 24u);
    test::LoopbackPiano piano(clips);

    for (int index = 0; index < KeyList::noteCount; ++index) {
        const std::string note(KeyList::keynames[index]);
        const double start = piano.now();
        piano.piano().onButtonPress(note, 1.0f);
        piano.engine().runFor(1.6);
        piano.piano().stop();
        piano.engine().frames(1);

        // Past the hammer's noise, for long enough to resolve the lowest notes.
        const double expected = test::noteFrequency(index);
        const double measured =
            test::pitchOf(piano.left(start + 0.1, 1.5), LoopbackAudioDevice::sampleRate, expected);
        EXPECT_NEAR(test::centsBetween(measured, expected), 0.0, toleranceCents)
            << note << " sounds at " << measured << " Hz instead of " << expected << " Hz";
    }
}

} // namespace
} // namespace ks

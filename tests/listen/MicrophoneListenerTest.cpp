#include "listen/MicrophoneListener.h"
#include "listen/ListenClips.h"
#include "platform/null/NullAudioInput.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// Fed in frame time, the worker hears each note on the same frame every
// run, a few hops after its onset.
TEST(MicrophoneListener, HandsEachNoteToTheFrameLoopOnce) {
    int rate = 0;
    const std::vector<float> clip = test::samplesOf("fast-run-musescore-clean", &rate);
    NullAudioInput input;
    ASSERT_TRUE(input.open("", MicrophoneListener::sampleRate));
    MicrophoneListener listener(input, MicrophoneListener::Pace::Frames);
    input.play(clip, rate);
    const auto truth = test::truthOf("fast-run-musescore-clean");
    std::vector<DetectedNote> heard;
    std::vector<double> heardAt;
    constexpr double frame = 1.0 / 60.0;
    for (double t = 0.0; t < static_cast<double>(clip.size()) / rate + 0.5; t += frame) {
        input.advance(frame);
        for (const DetectedNote& note : listener.poll()) {
            heard.push_back(note);
            heardAt.push_back(t + frame);
        }
    }
    EXPECT_EQ(test::score(truth, heard).matched, static_cast<int>(truth.size()));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_GT(heardAt[i], heard[i].onsetSeconds);
    }
    EXPECT_TRUE(listener.poll().empty());
}

} // namespace
} // namespace ks

#include "listen/MicrophoneListener.h"
#include "listen/ListenClips.h"
#include "platform/null/NullAudioInput.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// Fed in frame time, a frame at a time, the worker hears what the detector
// hears of the whole clip at once, each note a few hops after its onset.
TEST(MicrophoneListener, HandsEachNoteToTheFrameLoopOnce) {
    int rate = 0;
    std::vector<float> clip = test::samplesOf("fast-run-musescore-clean", &rate);
    // A microphone goes on after the piano stops.
    clip.resize(clip.size() + static_cast<std::size_t>(rate / 2), 0.0f);
    NullAudioInput input;
    ASSERT_TRUE(input.open("", MicrophoneListener::sampleRate));
    MicrophoneListener listener(input, MicrophoneListener::Pace::Frames);
    input.play(clip, rate);
    const auto truth = test::truthOf("fast-run-musescore-clean");
    std::vector<DetectedNote> heard;
    std::vector<double> heardAt;
    constexpr double frame = 1.0 / 60.0;
    for (double t = 0.0; t < static_cast<double>(clip.size()) / rate; t += frame) {
        input.advance(frame);
        for (const DetectedNote& note : listener.poll()) {
            heard.push_back(note);
            heardAt.push_back(t + frame);
        }
    }
    // What the detector hears of the whole clip at once.
    const std::vector<DetectedNote> direct = test::detect("fast-run-musescore-clean");
    ASSERT_EQ(heard.size(), direct.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].midiNote, direct[i].midiNote);
        EXPECT_DOUBLE_EQ(heard[i].onsetSeconds, direct[i].onsetSeconds);
    }
    EXPECT_GE(test::score(truth, heard).matched, static_cast<int>(truth.size()) - 1);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_GT(heardAt[i], heard[i].onsetSeconds);
    }
    EXPECT_TRUE(listener.poll().empty());
}

} // namespace
} // namespace ks

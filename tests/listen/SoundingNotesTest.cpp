/*
 * Checks how the gate over the audio device tells the app's own strikes from new ones and how it
 * mutes a single play. Voices come from the gate, which wraps a tracing device over a silent one,
 * so a test sees in played just the plays that got through. Time moves only when a test calls
 * frame.
 */
#include "listen/SoundingNotes.h"
#include "platform/TracingAudioDevice.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace ks {
namespace {

struct Gate {
    // time and played stand before gate because members are built in this order and destroyed in
    // reverse: gate is built from time, and its callback writes to played.
    FixedStepTime time{0.05};
    std::vector<std::string> played;
    SoundingNotes gate{std::make_shared<TracingAudioDevice>(
                           std::make_shared<SilentAudioDevice>(time),
                           [this](bool play, const std::string& label, float, float) {
                               if (play) {
                                   played.push_back(label);
                               }
                           }),
                       time};

    // The clock moves first, so that gate sees the new time when its frame starts.
    void frame() {
        time.advance();
        gate.frameStarted();
    }
};

TEST(SoundingNotes, ANoteTheAppJustStruckIsItsOwnForAnEchoOnly) {
    Gate g;
    auto c4 = g.gate.createVoice("C4");
    g.frame();
    EXPECT_FALSE(g.gate.justStruck("C4"));
    c4->play();
    EXPECT_TRUE(g.gate.justStruck("C4"));
    EXPECT_FALSE(g.gate.justStruck("D4"));
    for (double t = 0.0; t < SoundingNotes::echoSeconds; t += g.time.step()) {
        g.frame();
    }
    // Still ringing, but a new strike of the key makes a new onset.
    EXPECT_FALSE(g.gate.justStruck("C4"));
}

TEST(SoundingNotes, KeepsTheNextPlayOfANoteSilentInThisFrameOnly) {
    Gate g;
    auto c4 = g.gate.createVoice("C4");
    g.frame();
    g.gate.silenceNextPlay("C4");
    c4->play();
    EXPECT_TRUE(g.played.empty());
    EXPECT_FALSE(g.gate.justStruck("C4"));
    c4->play();
    g.gate.silenceNextPlay("C4");
    g.frame();
    // The request made after the second play lapsed with the new frame, so this play sounds; of
    // the three plays only the first is missing from played.
    c4->play();
    EXPECT_EQ(g.played, (std::vector<std::string>{"C4", "C4"}));
}

} // namespace
} // namespace ks

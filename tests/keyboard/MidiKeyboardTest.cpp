/*
 * Checks MidiKeyboard in two steps: first its static conversions between MIDI numbers, note names
 * and velocities, then the component at work on a keyboard scene. In the second part the tests
 * feed notes and device changes into a NullMidi, run a frame, and compare the recorded presses and
 * releases, the log or the indicator with what is expected. The fixture and the engine share that
 * NullMidi, and its events reach the piano only when a frame runs.
 */
#include "keyboard/MidiKeyboard.h"
#include "keyboard/KeyboardScene.h"
#include "platform/Log.h"
#include "platform/null/NullMidi.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {
namespace {

using ::testing::ElementsAre;

TEST(MidiKeyboardMapping, NoteNumbersNameTheSixOctavesAndNothingBeyond) {
    // 24 to 95 is 72 notes, six octaves of twelve. For example 69 is 45 above C1, three octaves
    // and nine semitones, hence A4. 23 and 96 are the first numbers outside on either side.
    const struct {
        int midi;
        std::optional<std::string> name;
    } cases[] = {{23, std::nullopt}, {24, "C1"},         {25, "C#1"}, {59, "B3"},
                 {60, "C4"},         {69, "A4"},         {95, "B6"},  {96, std::nullopt},
                 {0, std::nullopt},  {127, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(MidiKeyboard::noteName(c.midi), c.name) << c.midi;
        if (c.name) {
            // Names must convert back to the same number, so the two directions cannot drift
            // apart.
            EXPECT_EQ(MidiKeyboard::midiNote(*c.name), c.midi) << *c.name;
        }
    }
    EXPECT_EQ(MidiKeyboard::midiNote("H4"), std::nullopt);
}

TEST(MidiKeyboardMapping, VelocityIsItsShareOf127) {
    // Values are held to 1 to 127 before the division: 0 gives 1/127, so a press is never silent,
    // and 200 gives 1.
    const struct {
        int midi;
        float piano;
    } cases[] = {{1, 1.0f / 127.0f}, {64, 64.0f / 127.0f}, {100, 100.0f / 127.0f},
                 {127, 1.0f},        {0, 1.0f / 127.0f},   {200, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(MidiKeyboard::velocity(c.midi), c.piano) << c.midi;
    }
}

// The designed six-octave keyboard, C1 to B6, played from the null MIDI input; the
// keyboard's presses and releases are recorded in order.
class MidiKeyboardTest : public ::testing::Test {
protected:
    MidiKeyboardTest() {
        // The input is in place before the component is added and the first frame runs, so the
        // component meets this NullMidi from the start.
        scene.engine().setMidi(midi);
        indicator = &scene.area->createChild("midiIndicator");
        auto& component = scene.area->addComponent<MidiKeyboard>();
        component.piano = scene.piano;
        component.indicator = indicator;
        // Every note of the table has a key.
        scene.piano->setFirstOctaveNum(0);
        scene.record(played);
        scene.headless.frames(1);
    }

    test::KeyboardScene scene{6};
    // The fixture keeps its own share so that tests can go on feeding notes after the engine has
    // been given the input.
    std::shared_ptr<NullMidi> midi = std::make_shared<NullMidi>();
    Object* indicator = nullptr;
    std::vector<std::string> played;
    LogCapture log;
};

TEST_F(MidiKeyboardTest, NotesPressAndReleaseTheirKeysWithTheirVelocityInTheFrameTheyArrive) {
    midi->noteOn(60, 127);
    midi->noteOn(64, 64);
    scene.headless.frames(1);
    EXPECT_THAT(played, ElementsAre("press C4 1", "press E4 " + logText(64.0f / 127.0f)));
    midi->noteOff(60);
    midi->noteOn(64, 0); // a note on of velocity 0 is a note off
    // 24 and 95 are the lowest and highest notes with a key, here also with the softest and the
    // loudest velocity.
    midi->noteOn(24, 1);
    midi->noteOn(95, 127);
    scene.headless.frames(1);
    EXPECT_THAT(played,
                ElementsAre("press C4 1", "press E4 " + logText(64.0f / 127.0f), "release C4",
                            "release E4", "press C1 " + logText(1.0f / 127.0f), "press B6 1"));
}

TEST_F(MidiKeyboardTest, NotesOffTheKeyboardAreIgnoredWithOneLine) {
    for (int note : {23, 96, 12}) {
        midi->noteOn(note, 100);
        midi->noteOff(note);
    }
    scene.headless.frames(2);
    // A further outside note in a later frame must not add a second line; the one line names 23,
    // the first such note.
    midi->noteOn(0, 100);
    scene.headless.frames(1);
    EXPECT_TRUE(played.empty());
    EXPECT_THAT(log.infos(), ElementsAre("MIDI note 23 is outside C1-B6; such notes are ignored"));
}

TEST_F(MidiKeyboardTest, AHiddenKeyboardTakesNoNoteButLetsItsKeysGo) {
    midi->noteOn(60, 100);
    scene.headless.frames(1);
    // Hidden while C4 is held: the note off still releases it, while the new note 62 presses
    // nothing.
    scene.piano->object().setActive(false);
    midi->noteOff(60);
    midi->noteOn(62, 100);
    scene.headless.frames(1);
    EXPECT_THAT(played, ElementsAre("press C4 " + logText(100.0f / 127.0f), "release C4"));
}

TEST_F(MidiKeyboardTest, AKeyUnderADialogIsNotPressedAsATapWouldNotReachIt) {
    // A card over C4's middle, drawn after the keyboard.
    Object& card = scene.engine().root().createChild("dialog");
    const Vec2 middle = Layout::screenRect(scene.key("C4").object()).centre();
    // Only 4 by 4, so most of C4 and all of D4 stay uncovered; a cover over the key's middle is
    // enough to block it.
    card.rect = RectTransform::at({0.0f, 0.0f}, {4.0f, 4.0f}, {middle.x - 2.0f, middle.y - 2.0f});
    card.addComponent<Image>();
    midi->noteOn(60, 100);
    midi->noteOn(62, 100);
    scene.headless.frames(1);
    EXPECT_THAT(played, ElementsAre("press D4 " + logText(100.0f / 127.0f)));
    card.setActive(false);
    // No note off came for the blocked 60, so this also shows that a blocked note is not
    // remembered as held.
    midi->noteOn(60, 100);
    scene.headless.frames(1);
    EXPECT_EQ(played.back(), "press C4 " + logText(100.0f / 127.0f));
}

TEST_F(MidiKeyboardTest, TheIndicatorShowsWhileAnyDeviceIsConnected) {
    const struct {
        const char* device;
        bool plugged;
        bool shown;
    } steps[] = {{"Stage Piano", true, true},  {"Pads", true, true}, {"Stage Piano", false, true},
                 {"Stage Piano", false, true}, // gone already: no harm
                 {"Pads", false, false},       {"Pads", true, true}};
    // The fixture has already run a frame with no device, so the indicator must be hidden by now.
    EXPECT_FALSE(indicator->activeSelf());
    for (const auto& step : steps) {
        step.plugged ? midi->connect(step.device) : midi->disconnect(step.device);
        scene.headless.frames(1);
        EXPECT_EQ(indicator->activeSelf(), step.shown)
            << step.device << (step.plugged ? " on" : " off");
    }
    EXPECT_THAT(scene.engine().midi().devices(), ElementsAre("Pads"));
}

} // namespace
} // namespace ks

#include "data/Pitch.h"
#include "keyboard/ComputerKeyboard.h"
#include "keyboard/UIEdgeMarker.h"
#include "lesson/LessonScene.h"
#include "platform/null/NullMidi.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ks {
namespace {

using test::LessonScene;

const Color green{0.0f, 1.0f, 0.0f, 1.0f};
const Color red{1.0f, 0.0f, 0.0f, 1.0f};

struct Screen {
    const char* name;
    ScreenMetrics metrics;
};

// A phone in portrait shows little more than an octave; a desktop window
// about three.
const Screen screens[] = {{"phone", {1080, 1920, 420.0f}}, {"desktop", {1920, 1080, 96.0f}}};

// The lesson screen (a piece of C4 .. G4, whose next note is C4) or free
// play, at one screen size, with a MIDI input and the app's UI layer.
struct Stage {
    Stage(const Screen& screen, bool freePlay) {
        scene.engine().screen() = screen.metrics;
        EventSystem::install(scene.engine());
        scene.engine().setMidi(midi);
        scene.open(scene.writePiece(LessonScene::piece(5, {})), scene.storeProgress(0), freePlay);
        if (freePlay) {
            scene.headless.frames(2);
        } else {
            EXPECT_TRUE(scene.waitForLoad());
            EXPECT_TRUE(scene.waitForTurn());
        }
    }

    UIPiano& keyboard() { return *scene.gm->uiPiano; }
    // Whether the learner sees the note's key: the key's middle lies in the
    // keyboard's area.
    bool keyShown(Pitch note) {
        const UIPianoKey* key = keyboard().keyOf(note);
        const Rect area = Layout::screenRect(*keyboard().object().parent());
        return key && area.contains(Layout::screenRect(key->object()).centre());
    }
    // What the two edge markers show: "" when hidden, else the label and
    // whether it is in the colour.
    std::string markers(const Color& color) {
        std::string shown;
        for (UIEdgeMarker* marker : {keyboard().lowEdgeMarker, keyboard().highEdgeMarker}) {
            if (marker->object().activeSelf()) {
                shown += marker->label->text + (marker->label->color == color ? "" : " (colour)");
            }
        }
        return shown;
    }

    LessonScene scene;
    std::shared_ptr<NullMidi> midi = std::make_shared<NullMidi>();
};

// Every note of the table from a MIDI keyboard sounds and is judged (in the
// lesson every note but the next one, C4, is wrong; in free play each lights
// green); one whose key is not on screen shows on the marker of its side,
// which goes when the note is lifted.
TEST(OffScreenNotes, EveryMidiNoteSoundsIsJudgedAndShowsWhereItsKeyIsNotOnScreen) {
    for (const Screen& screen : screens) {
        for (const bool freePlay : {false, true}) {
            Stage stage(screen, freePlay);
            int offScreen = 0;
            for (int index = 0; index < Pitch::count; ++index) {
                const Pitch note = *Pitch::fromIndex(index);
                const std::string name = note.nameText();
                if (!freePlay && name == "C4") {
                    continue;
                }
                SCOPED_TRACE(std::string(screen.name) + (freePlay ? " free play " : " lesson ") +
                             name);
                const int failed = stage.scene.gm->failedPlayCount;
                const Color judged = freePlay ? green : red;
                stage.midi->noteOn(note.midiNote(), 127);
                stage.scene.headless.frames(1);

                EXPECT_TRUE(stage.scene.gm->piano->voices.at(note)->isPlaying());
                EXPECT_TRUE(stage.scene.gm->piano->isPressed(note));
                if (!freePlay) {
                    EXPECT_EQ(stage.scene.gm->failedPlayCount, failed + 1);
                    EXPECT_EQ(stage.scene.gm->currentNote, 0);
                }
                if (stage.keyShown(note)) {
                    EXPECT_EQ(stage.keyboard().keyOf(note)->keyImage->color, judged);
                    EXPECT_EQ(stage.markers(judged), "");
                } else {
                    ++offScreen;
                    const bool low = index < Pitch::fromName("C4")->index();
                    EXPECT_EQ(stage.markers(judged), low ? "\u25C0 " + name : name + " \u25B6");
                }

                stage.midi->noteOff(note.midiNote());
                stage.scene.headless.frames(1);
                EXPECT_FALSE(stage.scene.gm->piano->isPressed(note));
                EXPECT_EQ(stage.markers(judged), "");
            }
            // Both sizes leave notes off the keys on screen, on both sides.
            EXPECT_GT(offScreen, 24) << screen.name;
        }
    }
}

// The computer keyboard shifted to each octave: "a" and "j" (its C and B)
// sound wherever their keys are.
TEST(OffScreenNotes, TheComputerKeyboardPlaysEveryOctave) {
    for (const Screen& screen : screens) {
        Stage stage(screen, true);
        Input& input = stage.scene.engine().input();
        const auto strike = [&](const std::string& key, bool down) {
            input.queueKey(key, down);
            stage.scene.headless.frames(1);
        };
        for (int i = 0; i < 3; ++i) {
            strike(ComputerKeyboard::octaveDownKey, true);
            strike(ComputerKeyboard::octaveDownKey, false);
        }
        for (int octave = 1; octave <= 6; ++octave) {
            for (const char* key : {"a", "j"}) {
                const Pitch note = *ComputerKeyboard::noteOf(key, octave);
                SCOPED_TRACE(std::string(screen.name) + " " + note.nameText());
                strike(key, true);
                EXPECT_TRUE(stage.scene.gm->piano->voices.at(note)->isPlaying());
                EXPECT_TRUE(stage.scene.gm->piano->isPressed(note));
                EXPECT_EQ(stage.markers(green) != "", !stage.keyShown(note));
                strike(key, false);
                EXPECT_FALSE(stage.scene.gm->piano->isPressed(note));
            }
            strike(ComputerKeyboard::octaveUpKey, true);
            strike(ComputerKeyboard::octaveUpKey, false);
        }
    }
}

// A dialog over the keyboard's edge takes the notes off screen on that side,
// as it would a tap there, with a line for each.
TEST(OffScreenNotes, ANoteOffScreenIsNotPlayedWhileADialogCoversThatEdge) {
    Stage stage(screens[0], false);
    Object& card = stage.scene.engine().root().createChild("dialog");
    const Rect area = Layout::screenRect(*stage.keyboard().object().parent());
    card.rect = RectTransform::at({0.0f, 0.0f}, {20.0f, area.height}, {area.x, area.y});
    card.addComponent<Image>();
    const Pitch low = *Pitch::fromName("C1");
    ASSERT_FALSE(stage.keyShown(low));
    stage.midi->noteOn(low.midiNote(), 127);
    stage.scene.headless.frames(1);
    EXPECT_FALSE(stage.scene.gm->piano->isPressed(low));
    EXPECT_EQ(stage.scene.gm->failedPlayCount, 0);
    EXPECT_EQ(stage.scene.log.infos().back(),
              "MIDI note C1 is not played: the keys are hidden or covered");

    card.setActive(false);
    stage.midi->noteOn(low.midiNote(), 127);
    stage.scene.headless.frames(1);
    EXPECT_TRUE(stage.scene.gm->piano->isPressed(low));
    EXPECT_EQ(stage.scene.gm->failedPlayCount, 1);
}

} // namespace
} // namespace ks

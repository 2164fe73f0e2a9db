#include "keyboard/ComputerKeyboard.h"
#include "keyboard/MidiKeyboard.h"
#include "lesson/LessonScene.h"
#include "platform/null/NullMidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::LessonScene;

// One way of playing the lesson's keyboard: striking and lifting the key of
// a note, each followed by one frame.
struct Instrument {
    const char* name;
    void (*strike)(LessonScene& scene, NullMidi& midi, const std::string& note);
    void (*lift)(LessonScene& scene, NullMidi& midi, const std::string& note);
};

// The key that plays a note of the piece with "a" on C4.
std::string computerKeyOf(const std::string& note) {
    for (const char* key : {"a", "s", "d", "f", "g", "k"}) {
        if (ComputerKeyboard::noteOf(key, 4) == note) {
            return key;
        }
    }
    throw std::invalid_argument("no computer key plays " + note);
}

const Instrument instruments[] = {
    {"taps", [](LessonScene& s, NullMidi&, const std::string& n) { s.press(n); },
     [](LessonScene& s, NullMidi&, const std::string& n) { s.release(n); }},
    {"MIDI",
     [](LessonScene&, NullMidi& m, const std::string& n) {
         m.noteOn(*MidiKeyboard::midiNote(n), 127);
     },
     [](LessonScene&, NullMidi& m, const std::string& n) {
         m.noteOff(*MidiKeyboard::midiNote(n));
     }},
    {"computer keys",
     [](LessonScene& s, NullMidi&, const std::string& n) {
         s.engine().input().queueKey(computerKeyOf(n), true);
     },
     [](LessonScene& s, NullMidi&, const std::string& n) {
         s.engine().input().queueKey(computerKeyOf(n), false);
     }},
};

// What a learner sees and hears after each stroke: the colour of every key
// the piece or the wrong note uses, the note's loudness, the judged count and
// the labels; then the log and the stored progress.
std::vector<std::string> playedOn(const Instrument& instrument) {
    LessonScene scene;
    auto midi = std::make_shared<NullMidi>();
    scene.engine().setMidi(midi);
    scene.open(scene.writePiece(LessonScene::piece(10, {3, 6})), scene.storeProgress(0));
    EXPECT_TRUE(scene.waitForLoad());
    EXPECT_TRUE(scene.waitForTurn());
    std::vector<std::string> trace;
    const auto sample = [&](const std::string& note) {
        std::string line = note + ":";
        for (const char* name : {"C4", "D4", "E4", "F4", "G4", LessonScene::foreignNote}) {
            line += " " + logText(scene.colour(name).r) + "/" + logText(scene.colour(name).g);
        }
        line += " volume " + logText(scene.gm->piano->voices.at(note)->volume());
        line += " pressed " + logText(scene.gm->piano->isPressed(note));
        line += " note " + logText(scene.gm->currentNote) + " failed " +
                logText(scene.gm->failedPlayCount);
        for (const std::string& label : scene.labels()) {
            line += " [" + label + "]";
        }
        trace.push_back(line);
    };
    // Right, wrong, right again, over two parts.
    const bool right[] = {true, false, true, true, true, false, false, true, true};
    for (bool isRight : right) {
        const std::string note =
            isRight ? scene.noteName(scene.gm->currentNote) : LessonScene::foreignNote;
        instrument.strike(scene, *midi, note);
        scene.headless.frames(1);
        sample(note);
        instrument.lift(scene, *midi, note);
        scene.headless.frames(1);
        sample(note);
        EXPECT_TRUE(scene.waitForTurn());
    }
    // Each scene has a folder of its own.
    for (std::string line : scene.log.infos()) {
        for (const std::string& path : {scene.musicPath, scene.metaPath}) {
            if (const auto at = line.find(path); at != line.npos) {
                line.replace(at, path.size(), "PIECE");
            }
        }
        trace.push_back(line);
    }
    trace.push_back("progress " + logText(scene.storedProgress()));
    return trace;
}

TEST(InstrumentLessonTest, MidiAndComputerKeysPlayTheLessonExactlyAsTapsDo) {
    const std::vector<std::string> taps = playedOn(instruments[0]);
    // The lesson was judged: keys lit green and red, and it moved on.
    const auto has = [&](const std::string& part) {
        return std::any_of(taps.begin(), taps.end(),
                           [&](const std::string& line) { return line.find(part) != line.npos; });
    };
    ASSERT_TRUE(has(" 0/1 ")) << "a key lit green";
    ASSERT_TRUE(has(" 1/0 ")) << "a key lit red";
    ASSERT_TRUE(has("playLessonMusic 0  2")) << "the lesson moved on";
    for (const Instrument& other : {instruments[1], instruments[2]}) {
        EXPECT_EQ(playedOn(other), taps) << other.name;
    }
}

TEST(InstrumentLessonTest, AMidiNoteSoundsAtItsVelocity) {
    LessonScene scene;
    auto midi = std::make_shared<NullMidi>();
    scene.engine().setMidi(midi);
    scene.open(scene.writePiece(LessonScene::piece(10, {3, 6})), scene.storeProgress(0));
    ASSERT_TRUE(scene.waitForTurn());
    const struct {
        int velocity;
        float volume;
    } cases[] = {{1, 1.0f / 127.0f}, {64, 64.0f / 127.0f}, {127, 1.0f}};
    for (const auto& c : cases) {
        midi->noteOn(*MidiKeyboard::midiNote(LessonScene::foreignNote), c.velocity);
        scene.headless.frames(1);
        EXPECT_FLOAT_EQ(scene.gm->piano->voices.at(LessonScene::foreignNote)->volume(), c.volume)
            << c.velocity;
        midi->noteOff(*MidiKeyboard::midiNote(LessonScene::foreignNote));
        scene.headless.frames(1);
    }
}

} // namespace
} // namespace ks

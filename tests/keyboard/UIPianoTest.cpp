/*
 * Checks the on-screen keyboard: how key objects get their numbers, how a key number becomes a
 * note name and a label, and how highlights, pointer events and hiding behave. The note of a key
 * is firstOctaveNum * 12 plus its key number, so setFirstOctaveNum() changes both the note names
 * and the entries of the keys map, while the number names depend on the key alone. Tests use
 * either a ready KeyboardScene or a HeadlessEngine whose build callback puts the objects together
 * by hand and hands out pointers to them.
 */
#include "keyboard/UIPiano.h"

#include "keyboard/KeyboardBuilder.h"
#include "keyboard/KeyboardScene.h"
#include "keyboard/UIPianoKey.h"
#include "keyboard/UIPianoOctave.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::KeyboardScene;

// Works only for keys that have a child called "label" with a Text on it; neither lookup is
// checked.
std::string labelOf(Object& key) {
    return key.find("label")->getComponent<Text>()->text;
}

// Every key's number name, by key number.
std::map<std::string, std::string> numberNamesByKey(const UIPiano& piano) {
    std::map<std::string, std::string> result;
    for (const Object* key : piano.keyObjects) {
        result[key->name()] = key->getComponent<UIPianoKey>()->getNumberName();
    }
    return result;
}

TEST(UIPiano, SetUpNumbersTheKeysInOctaveOrder) {
    KeyboardScene scene(2);
    const auto& keys = scene.piano->keyObjects;
    ASSERT_EQ(keys.size(), 24u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i]->name(), std::to_string(i));
        EXPECT_NE(keys[i]->getComponent<UIPianoKey>(), nullptr);
    }
    EXPECT_EQ(scene.piano->firstOctaveNum, 1);
    EXPECT_EQ(scene.piano->keys.size(), 24u);
    // The first octave starts as 1, so key 0 is note index 12, which is C2.
    EXPECT_EQ(*scene.piano->keyToName("0"), "C2");
}

TEST(UIPiano, KeysMapToNoteNamesFromTheFirstOctave) {
    KeyboardScene scene(2);
    scene.piano->setFirstOctaveNum(2);
    struct Case {
        std::string keyNum;
        std::string noteName;
        std::string numberName;
    };
    // With the first octave at 2, key 13 is note index 2 * 12 + 13 = 37, C#4. Number names count
    // white keys from 8 at key 0, so the second octave begins at 15, and a black key takes the
    // number of the white key below it with a "#". The loop asks for the same name by key number,
    // by note name and on the label, which must agree.
    const std::vector<Case> cases = {
        {"0", "C3", "8"},   {"1", "C#3", "8#"},   {"4", "E3", "10"},
        {"5", "F3", "11"},  {"6", "F#3", "11#"},  {"11", "B3", "14"},
        {"12", "C4", "15"}, {"13", "C#4", "15#"}, {"23", "B4", "21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyNum);
        EXPECT_EQ(scene.piano->keyToName(c.keyNum), c.noteName);
        EXPECT_EQ(scene.piano->keyToNumberName(c.keyNum), c.numberName);
        EXPECT_EQ(scene.piano->getKeyNumberName(c.noteName), c.numberName);
        EXPECT_EQ(labelOf(scene.keyObject(c.keyNum)), c.numberName);
        EXPECT_EQ(&scene.key(c.noteName).object(), &scene.keyObject(c.keyNum));
    }
}

TEST(UIPiano, KeysPastTheLastNoteHaveNoName) {
    KeyboardScene scene(2);
    // Key 0 is now index 60, C6, and key 11 is 71, B6, the end of the table. Keys 12 to 23 would
    // need 72 and up, so they have no name and no entry in keys.
    scene.piano->setFirstOctaveNum(5);
    EXPECT_EQ(scene.piano->keys.size(), 12u);
    EXPECT_EQ(scene.piano->keyToName("11"), "B6");
    for (int k = 12; k < 24; ++k) {
        EXPECT_EQ(scene.piano->keyToName(std::to_string(k)), std::nullopt) << k;
    }
    // A note that no key plays gives an empty text and no exception, unlike the highlight calls.
    EXPECT_EQ(scene.piano->getKeyNumberName("C1"), "");
    EXPECT_EQ(scene.piano->getKeyNumberName("B6"), "14");
}

TEST(UIPiano, NegativePositionsHaveNoName) {
    KeyboardScene scene(2);
    // Key 11 falls on -12 + 11 = -1, before the table, and key 12 on 0, C1. Only the upper octave
    // gets entries in keys.
    scene.piano->setFirstOctaveNum(-1);
    EXPECT_EQ(scene.piano->keyToName("11"), std::nullopt);
    EXPECT_EQ(scene.piano->keyToName("12"), "C1");
    EXPECT_EQ(scene.piano->keys.size(), 12u);
}

TEST(UIPiano, NumberNamesStayWhenTheFirstOctaveMoves) {
    KeyboardScene scene(3);
    const auto before = numberNamesByKey(*scene.piano);
    scene.piano->setFirstOctaveNum(4);
    EXPECT_EQ(numberNamesByKey(*scene.piano), before);
    // Key 0 keeps its "8" but now plays C5, so the lookup by note name finds it there, while C2
    // has dropped off the keyboard.
    EXPECT_EQ(scene.piano->getKeyNumberName("C5"), "8");
    EXPECT_EQ(scene.piano->getKeyNumberName("C2"), "");
}

TEST(UIPiano, LetterNamesFollowTheFirstOctaveAndSwitchBack) {
    KeyboardScene scene(2);
    const auto numbers = numberNamesByKey(*scene.piano);
    scene.piano->setKeyNames(UIPiano::KeyNames::Letters);
    // Key 13 is 12 + 13 = 25, C#3. Once the first octave is 3 it is 36 + 13 = 49, C#5.
    EXPECT_EQ(labelOf(scene.keyObject("13")), "C#3");
    EXPECT_EQ(scene.piano->getKeyNumberName("C#3"), "C#3");
    // The fitting moves the first octave: the letters move with it.
    scene.piano->setFirstOctaveNum(3);
    EXPECT_EQ(labelOf(scene.keyObject("13")), "C#5");
    EXPECT_EQ(scene.piano->getKeyNumberName("B5"), "B5");
    EXPECT_EQ(scene.piano->getKeyNumberName("C#3"), "");

    scene.piano->setKeyNames(UIPiano::KeyNames::Numbers);
    // The first octave is still 3 here: going back to numbers restores the names from before the
    // move, because they do not depend on it.
    EXPECT_EQ(numberNamesByKey(*scene.piano), numbers);
    EXPECT_EQ(labelOf(scene.keyObject("13")), "15#");
}

TEST(UIPiano, HighlightsAndResetsKeysToTheirDesignedColours) {
    KeyboardScene scene(2);
    const Color green{0.0f, 1.0f, 0.0f, 1.0f};
    const Color red{1.0f, 0.0f, 0.0f, 1.0f};
    scene.piano->setKeyHighlight("C2", green);
    scene.piano->setKeyHighlight("C#2", red);
    EXPECT_EQ(scene.key("C2").keyImage->color, green);
    EXPECT_EQ(scene.key("C#2").keyImage->color, red);

    // Resetting one key must leave the highlight of its neighbour alone.
    scene.piano->resetKeyHighlight("C2");
    EXPECT_EQ(scene.key("C2").keyImage->color, KeyboardBuilder::whiteKeyColor);
    EXPECT_EQ(scene.key("C#2").keyImage->color, red);

    for (const auto& [name, key] : scene.piano->keys) {
        scene.piano->setKeyHighlight(name, red);
    }
    scene.piano->resetKeyHighlightAll();
    for (const auto& [name, key] : scene.piano->keys) {
        // The "#" in the note name tells the black keys, whose designed colour differs from that
        // of the white ones.
        const bool black = name.find('#') != std::string::npos;
        EXPECT_EQ(key->keyImage->color,
                  black ? KeyboardBuilder::blackKeyColor : KeyboardBuilder::whiteKeyColor)
            << name;
    }
}

TEST(UIPiano, HighlightOfANoteWithoutKeyFailsNamingIt) {
    KeyboardScene scene(1);
    // One octave holds C2 to B2. C4 is a real note beyond it, Db2 is not a spelling the table
    // knows, and the last is empty; the message must quote the name in each case.
    for (const std::string note : {"C4", "Db2", ""}) {
        try {
            scene.piano->setKeyHighlight(note, {1.0f, 0.0f, 0.0f, 1.0f});
            ADD_FAILURE() << "no error for " << note;
        } catch (const std::out_of_range& error) {
            EXPECT_NE(std::string(error.what()).find("'" + note + "'"), std::string::npos);
        }
        EXPECT_THROW(scene.piano->resetKeyHighlight(note), std::out_of_range);
    }
    EXPECT_EQ(scene.key("C2").keyImage->color, KeyboardBuilder::whiteKeyColor);
}

TEST(UIPiano, TextsThatAreNotKeyNumbersAreRejected) {
    KeyboardScene scene(1);
    // A key number is digits and nothing else: signs, leading blanks and trailing letters are
    // rejected, although common number parsers would accept some of them.
    for (const std::string text : {"", "x", "-1", "1x", " 1", "+1"}) {
        EXPECT_THROW(scene.piano->keyToName(text), std::invalid_argument) << text;
        EXPECT_THROW(scene.piano->keyToNumberName(text), std::invalid_argument) << text;
    }
}

struct Presses {
    std::vector<std::string> log;
    void listen(UIPiano& piano) {
        piano.onKeyPress = [this](const std::optional<std::string>& n, float) {
            log.push_back("press " + n.value_or("<none>"));
        };
        piano.onKeyUnPress = [this](const std::optional<std::string>& n) {
            log.push_back("release " + n.value_or("<none>"));
        };
    }
};

PointerEvent pointer(int id, PointerPhase phase) {
    return {id, phase, {}};
}

TEST(UIPiano, PointerOnAKeyReportsItsNoteName) {
    KeyboardScene scene(2);
    Presses presses;
    presses.listen(*scene.piano);
    scene.piano->setFirstOctaveNum(3);
    // Key 4 is 3 * 12 + 4 = 40, E4, since the first octave was changed before the press.
    auto& e4 = *scene.keyObject("4").getComponent<UIPianoKey>();
    e4.onPointerDown(pointer(0, PointerPhase::Down));
    e4.onPointerUp(pointer(0, PointerPhase::Up));
    EXPECT_EQ(presses.log, (std::vector<std::string>{"press E4", "release E4"}));
}

TEST(UIPiano, KeyWithoutNoteNameReportsNone) {
    KeyboardScene scene(2);
    Presses presses;
    presses.listen(*scene.piano);
    scene.piano->setFirstOctaveNum(5);
    // Key 12 is index 72, past the table. The press is still reported, with an empty optional in
    // place of a name.
    auto& key = *scene.keyObject("12").getComponent<UIPianoKey>();
    key.onPointerDown(pointer(0, PointerPhase::Down));
    key.onPointerUp(pointer(0, PointerPhase::Up));
    EXPECT_EQ(presses.log, (std::vector<std::string>{"press <none>", "release <none>"}));
}

TEST(UIPiano, KeysThatOutliveTheKeyboardReportNothing) {
    KeyboardScene scene(1);
    Presses presses;
    presses.listen(*scene.piano);
    // The key is fetched while the keyboard component exists. Once that is removed, the key object
    // is still there and still takes pointer events, but must no longer reach the callbacks.
    auto& key = *scene.keyObject("0").getComponent<UIPianoKey>();
    scene.piano->object().removeComponent(*scene.piano);
    scene.headless.frames(1);
    key.onPointerDown(pointer(0, PointerPhase::Down));
    key.onPointerUp(pointer(0, PointerPhase::Up));
    EXPECT_TRUE(presses.log.empty());
}

TEST(UIPianoKey, ReleasesOnlyPointersThatWentDownOnIt) {
    KeyboardScene scene(1);
    Presses presses;
    presses.listen(*scene.piano);
    auto& key = *scene.keyObject("0").getComponent<UIPianoKey>();
    // Pointer 3 never went down on the key, so its release is ignored. Pointers 1 and 2 are
    // followed separately, which gives two presses; the second release of pointer 2 is ignored as
    // well, as that pointer is already up.
    key.onPointerUp(pointer(3, PointerPhase::Up));
    key.onPointerDown(pointer(1, PointerPhase::Down));
    key.onPointerDown(pointer(2, PointerPhase::Down));
    key.onPointerUp(pointer(2, PointerPhase::Up));
    key.onPointerUp(pointer(2, PointerPhase::Up));
    key.onPointerUp(pointer(1, PointerPhase::Up));
    EXPECT_EQ(presses.log,
              (std::vector<std::string>{"press C2", "press C2", "release C2", "release C2"}));
}

TEST(UIPianoKey, LabelIsTheFirstShownTextDepthFirst) {
    test::HeadlessEngine headless;
    Text* hidden = nullptr;
    Text* nested = nullptr;
    Text* later = nullptr;
    UIPianoKey* key = nullptr;
    headless.build([&](Object& root) {
        Object& keyObject = root.createChild("0");
        keyObject.addComponent<Image>();
        // The children are visited in the order they are created here. The Text under "off" comes
        // first but is inactive, so the one nested in "frame" wins over "later", which is less
        // deep but comes after it.
        Object& off = keyObject.createChild("off");
        hidden = &off.addComponent<Text>();
        off.setActive(false);
        nested = &keyObject.createChild("frame").createChild("label").addComponent<Text>();
        later = &keyObject.createChild("later").addComponent<Text>();
        key = &keyObject.addComponent<UIPianoKey>();
    });
    // Hiding the whole key must not stop the renaming.
    key->object().setActive(false);
    key->setNumberName("9#");
    EXPECT_EQ(nested->text, "9#");
    EXPECT_EQ(hidden->text, "");
    EXPECT_EQ(later->text, "");
    EXPECT_EQ(key->getNumberName(), "9#");
}

TEST(UIPianoKey, KeyWithoutLabelOrImageStillKeepsItsNumberName) {
    test::HeadlessEngine headless;
    // The capture stands before the build because the missing image is reported while the object
    // is being set up.
    LogCapture log;
    UIPianoKey* key = nullptr;
    headless.build([&](Object& root) { key = &root.createChild("5").addComponent<UIPianoKey>(); });
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"key '5' has no image; it cannot be highlighted"}));
    key->setNumberName("11");
    // Without an image there is nothing to colour; the call must simply return and leave the
    // number name as it is.
    key->setHighlight({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(key->getNumberName(), "11");
}

// A hand-made octave whose key objects carry other design names.
TEST(UIPianoOctave, RenamesDesignNamesToKeyNumbers) {
    test::HeadlessEngine headless;
    LogCapture log;
    UIPiano* piano = nullptr;
    headless.build([&](Object& root) {
        Object& area = root.createChild("area");
        Object& keyboard = area.createChild("uiPiano");
        std::vector<Object*> keys;
        // The design number counts only by its place in the octave. With octave index 1, "24"
        // becomes 0 + 12 = 12, "37" becomes 1 + 12 = 13 and "11" becomes 11 + 12 = 23. "x" has no
        // number and is left out.
        for (const std::string name : {"24", "x", "37", "11"}) {
            Object& key = keyboard.createChild(name);
            key.addComponent<Image>().color = {0.5f, 0.5f, 0.5f, 1.0f};
            keys.push_back(&key);
        }
        auto& octave = keyboard.addComponent<UIPianoOctave>(keys, 1);
        piano = &keyboard.addComponent<UIPiano>(std::vector<UIPianoOctave*>{&octave});
    });
    std::vector<std::string> names;
    for (const Object* key : piano->keyObjects) {
        names.push_back(key->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"12", "13", "23"}));
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"key object 'x' is not named with a key number; it is left "
                                        "out of the keyboard"}));
    EXPECT_EQ(piano->object().find("x")->getComponent<UIPianoKey>(), nullptr);
    EXPECT_EQ(piano->keys.size(), 3u);
    // Key 13 with the first octave at 1 is index 25, C#3. The grey set on the image before the
    // set-up has become the colour a reset goes back to.
    EXPECT_EQ(piano->keys.at("C#3")->defaultColor, (Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

// Design data that misses an octave or a key object: the keyboard's awake
// fails with one error line naming the field, and no key is set up.
TEST(UIPiano, AMissingOctaveOrKeyObjectIsNamed) {
    struct Case {
        bool keyMissing;
        std::string error;
    };
    const Case cases[] = {
        {false, "UIPiano on 'uiPiano': the editor-set field 'octaves[1]' is not set"},
        {true, "UIPianoOctave on 'uiPiano': the editor-set field 'keyObjects[1]' is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        test::HeadlessEngine headless;
        LogCapture log;
        UIPiano* piano = nullptr;
        headless.build([&](Object& root) {
            Object& keyboard = root.createChild("area").createChild("uiPiano");
            std::vector<Object*> keys{&keyboard.createChild("0"), &keyboard.createChild("2")};
            // Just one of the two faults is built in per case: either the second key object is
            // null, or the octave is complete and a null second octave follows it.
            if (c.keyMissing) {
                keys[1] = nullptr;
            }
            auto& octave = keyboard.addComponent<UIPianoOctave>(keys, 0);
            std::vector<UIPianoOctave*> octaves{&octave};
            if (!c.keyMissing) {
                octaves.push_back(nullptr);
            }
            piano = &keyboard.addComponent<UIPiano>(octaves);
        });
        // Another frame gives the failed component a chance to run again; there must still be a
        // single error line and no keys.
        headless.frames(1);
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
        EXPECT_TRUE(piano->keys.empty());
    }
}

// Adds nothing to Component; it serves to start routines from an object that the fades do not
// hide.
class Host : public Component {};

TEST(UIPiano, FadeOutHidesAndFadeInShowsAtOnce) {
    test::HeadlessEngine headless;
    Host* host = nullptr;
    UIPiano* piano = nullptr;
    headless.build([&](Object& root) {
        host = &root.createChild("controller").addComponent<Host>();
        Object& area = root.createChild("area");
        area.rect = RectTransform::at({0.0f, 0.5f}, {1000.0f, 300.0f});
        piano = &KeyboardBuilder::buildKeyboard(area, 1);
    });
    // The check follows without a frame in between, so the routine has to hide the keyboard as
    // soon as it is started. The key is hidden through the hierarchy.
    host->startRoutine(piano->fadeOut());
    EXPECT_FALSE(piano->object().activeSelf());
    EXPECT_FALSE(piano->keys.at("C2")->object().activeInHierarchy());
    headless.frames(1);
    host->startRoutine(piano->fadeIn());
    EXPECT_TRUE(piano->keys.at("C2")->object().activeInHierarchy());
    // After a further frame the keyboard must still be shown, so neither routine may hide it again
    // later.
    headless.frames(1);
    EXPECT_TRUE(piano->object().activeSelf());
}

} // namespace
} // namespace ks

#include "keyboard/KeyLabel.h"

#include "data/KeyList.h"
#include "keyboard/KeyboardBuilder.h"
#include "keyboard/KeyboardScene.h"
#include "keyboard/MusicAnalyser.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ks {
namespace {

using test::KeyboardScene;

// Text widths in ems of the label font's digits, "#" and the capitals of
// note names, rounded up.
constexpr float digitEms = 0.65f;
constexpr float sharpEms = 0.84f;
constexpr float capitalEms = 0.78f;

float emsOf(const std::string& text) {
    float ems = 0.0f;
    for (const char c : text) {
        ems += c == '#' ? sharpEms : c >= 'A' && c <= 'Z' ? capitalEms : digitEms;
    }
    return ems;
}

float bodyTextMinimum(float dpi) {
    return 2.5f / 25.4f * dpi;
}

const Text& labelOf(const UIPianoKey& key) {
    return *key.object().find("label")->getComponent<Text>();
}

bool isBlack(const UIPianoKey& key) {
    return key.defaultColor == KeyboardBuilder::blackKeyColor;
}

void fit(KeyboardScene& scene, const std::string& lowest, const std::string& highest) {
    MusicAnalyser().setPianoPos(*scene.piano,
                                {KeyList::findNoteIndex(lowest), KeyList::findNoteIndex(highest)});
}

// Every named key's label lies inside its key, and on a white key it is at
// least the body-text size wherever a number of that size fits the key.
void expectLabelsFitTheirKeys(KeyboardScene& scene, float dpi) {
    for (const auto& [note, key] : scene.piano->keys) {
        SCOPED_TRACE(note);
        const Text& label = labelOf(*key);
        const float fontSize = label.fontSize;
        const float keyWidth = Layout::screenRect(key->object()).width;
        const float ems = emsOf(label.text);
        EXPECT_LE(fontSize * ems, keyWidth) << label.text;
        if (isBlack(*key)) {
            EXPECT_GT(fontSize, 0.0f);
            continue;
        }
        if (bodyTextMinimum(dpi) * ems * 1.1f <= keyWidth) {
            EXPECT_GE(fontSize, bodyTextMinimum(dpi) - 0.01f);
        }
    }
}

// The lesson's keyboard as wide as the screen, fitted to two octaves and then
// to the whole table, whose keys are far narrower.
TEST(KeyLabel, LabelsFollowTheKeyWidthAndKeepTheBodyTextMinimum) {
    struct Case {
        std::string what;
        int screenWidth;
        float dpi;
    };
    for (const Case& c : std::vector<Case>{{"phone", 1080, 420.0f}, {"desktop", 1920, 96.0f}}) {
        SCOPED_TRACE(c.what);
        KeyboardScene scene(KeyboardBuilder::tableOctaves, c.screenWidth, c.dpi,
                            static_cast<float>(c.screenWidth));
        fit(scene, "C3", "C5");
        expectLabelsFitTheirKeys(scene, c.dpi);
        const float wideWhite = labelOf(scene.key("C4")).fontSize;
        const float wideBlack = labelOf(scene.key("C#4")).fontSize;

        fit(scene, "C1", "B6");
        expectLabelsFitTheirKeys(scene, c.dpi);
        EXPECT_LT(labelOf(scene.key("C#4")).fontSize, wideBlack);
        if (wideWhite > bodyTextMinimum(c.dpi)) {
            EXPECT_LT(labelOf(scene.key("C4")).fontSize, wideWhite);
        }
    }
}

// Note names are wider than the numbers: "C#4" against "8#".
TEST(KeyLabel, NoteNamesFitTheirKeysAsTheNumbersDo) {
    KeyboardScene scene(KeyboardBuilder::tableOctaves, 1080, 420.0f, 1080.0f);
    scene.piano->setKeyNames(UIPiano::KeyNames::Letters);
    for (const auto& [lowest, highest] : {std::pair{"C3", "C5"}, std::pair{"C1", "B6"}}) {
        SCOPED_TRACE(std::string(lowest) + ".." + highest);
        fit(scene, lowest, highest);
        ASSERT_EQ(labelOf(scene.key("C#4")).text, "C#4");
        expectLabelsFitTheirKeys(scene, 420.0f);
    }
}

TEST(KeyLabel, WideKeysKeepTheirLabelsInsideTheLabelBox) {
    KeyboardScene scene(KeyboardBuilder::tableOctaves, 1080, 420.0f, 1080.0f);
    fit(scene, "C4", "E4");
    for (const char* note : {"C4", "C#4"}) {
        const UIPianoKey& key = scene.key(note);
        EXPECT_LE(labelOf(key).fontSize, Layout::screenRect(*key.object().find("label")).height)
            << note;
    }
}

} // namespace
} // namespace ks

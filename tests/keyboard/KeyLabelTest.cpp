#include "keyboard/KeyLabel.h"

#include "data/KeyList.h"
#include "keyboard/KeyboardBuilder.h"
#include "keyboard/KeyboardScene.h"
#include "keyboard/MusicAnalyser.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

using test::KeyboardScene;

// Text widths in ems of the label font's digits and "#", rounded up: a white
// key shows one or two digits, a black key two digits and "#".
constexpr float digitEms = 0.65f;
constexpr float blackLabelEms = 2.2f;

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
        if (isBlack(*key)) {
            EXPECT_LE(fontSize * blackLabelEms, keyWidth);
            EXPECT_GT(fontSize, 0.0f);
            continue;
        }
        const float ems = digitEms * static_cast<float>(label.text.size());
        EXPECT_LE(fontSize * ems, keyWidth);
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

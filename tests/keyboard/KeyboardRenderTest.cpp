/*
 * Renders the keyboard into memory with the software renderer and reads pixels back to check what
 * a player would see: which keys meet the area's edges, highlight colours, labels, and black keys
 * over white ones. DrawnKeyboard pairs a scene with a canvas, and sample points come from the
 * laid-out rectangles of the keys. A change to the piano shows in the pixels only after another
 * draw(), so each test changes, draws and then samples.
 */
#include "data/KeyList.h"
#include "keyboard/FittingCases.h"
#include "keyboard/KeyboardBuilder.h"
#include "keyboard/KeyboardScene.h"
#include "keyboard/MusicAnalyser.h"
#include "keyboard/UIPianoKey.h"
#include "platform/Files.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include "support/ColorMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace ks {
namespace {

using test::KeyboardScene;
using test::sameColor;

constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color yellow{1.0f, 0.92f, 0.0f, 1.0f};
constexpr Color magenta{0.9f, 0.1f, 0.7f, 1.0f};
constexpr Color cyan{0.1f, 0.7f, 0.9f, 1.0f};

// The keyboard scene drawn by the software renderer on a screen of its width.
struct DrawnKeyboard {
    explicit DrawnKeyboard(int octaves = 3, int screenWidth = 1080, float dpi = 420.0f)
        : scene(octaves, screenWidth, dpi),
          canvas(scene.engine(), screenWidth, 600, KS_SOURCE_DIR "/assets") {}

    Color at(Vec2 point) {
        // The cast drops the fraction, so 43.7 reads pixel 43.
        return canvas.pixel(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    void draw() { canvas.render(scene.engine().makeDrawList()); }

    // Declared before the canvas, which is built from this scene's engine and must be destroyed
    // first.
    KeyboardScene scene;
    SoftwareCanvas canvas;
};

// A point on a key's own face: below the black keys on a white key, the
// middle of a black key; clear of the labels.
Vec2 faceOf(const UIPianoKey& key) {
    const Rect rect = Layout::screenRect(key.object());
    const bool black = key.defaultColor == KeyboardBuilder::blackKeyColor;
    return {rect.x + rect.width / 2.0f, rect.y + rect.height * (black ? 0.45f : 0.72f)};
}

// Whether anything is drawn on the label's rectangle besides the key's colour.
bool labelIsDrawn(DrawnKeyboard& drawn, const UIPianoKey& key) {
    const Rect rect = Layout::screenRect(*key.object().find("label"));
    // Starts one pixel in on both axes, so a blended pixel on the rectangle's border is not taken
    // for a label.
    for (int y = static_cast<int>(rect.y) + 1; y < static_cast<int>(rect.y + rect.height); ++y) {
        for (int x = static_cast<int>(rect.x) + 1; x < static_cast<int>(rect.x + rect.width); ++x) {
            // Compares with the key's current colour, not its default one, so that a highlighted
            // key without a visible label does not count as labelled.
            if (!sameColor(drawn.canvas.pixel(x, y), key.keyImage->color)) {
                return true;
            }
        }
    }
    return false;
}

TEST(KeyboardRender, FittedKeyboardShowsThePieceFromEdgeToEdge) {
    for (const test::Fitting& c : test::fittings()) {
        SCOPED_TRACE(c.what);
        DrawnKeyboard drawn(3, c.screenWidth, c.dpi);
        UIPiano& piano = *drawn.scene.piano;
        // The fit comes first because it can change the first octave and with it the note each key
        // stands for; the highlights below look keys up by note name.
        MusicAnalyser().setPianoPos(
            piano, {KeyList::findNoteIndex(c.lowest), KeyList::findNoteIndex(c.highest)});
        piano.setKeyHighlight(c.leftKey, magenta);
        piano.setKeyHighlight(c.rightKey, cyan);
        drawn.draw();

        const Rect area = Layout::screenRect(*drawn.scene.area);
        // 30 above the bottom of an area 300 high is 90 % of the way down, where no black key
        // reaches, so the samples hit white keys.
        const float y = area.y + area.height - 30.0f;
        // The area runs from 40 to 1040, so the samples inside are at 43 and 1037 and those
        // outside at 37 and 1043. Together each pair shows that the edge key reaches the edge and
        // its colour stops there.
        const Vec2 leftInside{area.x + 3.0f, y};
        const Vec2 rightInside{area.x + area.width - 3.0f, y};
        EXPECT_TRUE(sameColor(drawn.at(leftInside), magenta));
        EXPECT_FALSE(sameColor(drawn.at({area.x - 3.0f, y}), magenta)) << "outside";
        EXPECT_EQ(drawn.scene.key(c.leftKey).getNumberName(), c.leftLabel);
        EXPECT_EQ(drawn.scene.key(c.leftKey).object().find("label")->getComponent<Text>()->text,
                  c.leftLabel);
        EXPECT_TRUE(sameColor(drawn.at(rightInside), cyan));
        EXPECT_FALSE(sameColor(drawn.at({area.x + area.width + 3.0f, y}), cyan)) << "outside";
        EXPECT_EQ(drawn.scene.key(c.rightKey).object().find("label")->getComponent<Text>()->text,
                  c.rightLabel);
        // The text checks above pass even if nothing is painted, so this one looks for the label's
        // pixels.
        EXPECT_TRUE(labelIsDrawn(drawn, drawn.scene.key(c.rightKey)));
    }
}

TEST(KeyboardRender, HighlightedKeysShowTheirColourUntilReset) {
    DrawnKeyboard drawn;
    UIPiano& piano = *drawn.scene.piano;
    piano.setKeyHighlight("E2", green);
    piano.setKeyHighlight("F#2", red);
    drawn.draw();
    EXPECT_TRUE(sameColor(drawn.at(faceOf(drawn.scene.key("E2"))), green));
    EXPECT_TRUE(sameColor(drawn.at(faceOf(drawn.scene.key("F#2"))), red));
    // F2 lies between the two highlighted notes and must keep its own colour.
    EXPECT_TRUE(sameColor(drawn.at(faceOf(drawn.scene.key("F2"))), KeyboardBuilder::whiteKeyColor));

    // One reset has to bring back two different colours, white for E2 and black for F#2.
    piano.resetKeyHighlightAll();
    drawn.draw();
    EXPECT_TRUE(sameColor(drawn.at(faceOf(drawn.scene.key("E2"))), KeyboardBuilder::whiteKeyColor));
    EXPECT_TRUE(
        sameColor(drawn.at(faceOf(drawn.scene.key("F#2"))), KeyboardBuilder::blackKeyColor));
}

TEST(KeyboardRender, BlackKeysLieInFrontOfTheWhiteKeys) {
    DrawnKeyboard drawn;
    drawn.draw();
    const Rect c = Layout::screenRect(drawn.scene.key("C2").object());
    const Rect cSharp = Layout::screenRect(drawn.scene.key("C#2").object());
    EXPECT_LT(cSharp.width, c.width * 0.7f);
    EXPECT_LT(cSharp.height, c.height * 0.7f);
    // Where the black key overlaps the white key, the black key is drawn.
    EXPECT_TRUE(sameColor(drawn.at({cSharp.x + 3.0f, cSharp.y + cSharp.height / 2.0f}),
                          KeyboardBuilder::blackKeyColor));
    // The black key's left edge falls within C2, so the sample 3 pixels in from it lies over both
    // keys.
    EXPECT_GT(cSharp.x, c.x);
    EXPECT_LT(cSharp.x, c.x + c.width);
    // The gap between two white keys shows the keyboard behind them.
    EXPECT_FALSE(sameColor(drawn.at({c.x + c.width + 1.0f, c.y + c.height * 0.8f}),
                           KeyboardBuilder::whiteKeyColor));
}

TEST(KeyboardRender, ScreenshotOfTheDemoKeyboard) {
    DrawnKeyboard drawn(3, 1080, 420.0f);
    UIPiano& piano = *drawn.scene.piano;
    // Octave 2 starts the three octaves at C3 and ends them at B5, so every note highlighted below
    // has a key.
    piano.setFirstOctaveNum(2);
    piano.setKeyHighlight("C3", green);
    piano.setKeyHighlight("E3", green);
    piano.setKeyHighlight("G3", green);
    piano.setKeyHighlight("F#4", red);
    piano.setKeyHighlight("D5", yellow);
    drawn.canvas.renderer().background = {0.86f, 0.87f, 0.9f, 1.0f};
    drawn.draw();
    const std::string path = Files::join(drawn.scene.headless.dataDirectory(), "keyboard.png");
    // Goes to the headless engine's data directory, so an ordinary run writes nothing to the
    // folder named by the environment variable.
    drawn.canvas.savePng(path);
    EXPECT_TRUE(Files::exists(path));
    // Kept for a look when asked for.
    if (const char* keep = std::getenv("KS_SCREENSHOT_DIR")) {
        drawn.canvas.savePng(Files::join(keep, "keyboard.png"));
    }
}

} // namespace
} // namespace ks

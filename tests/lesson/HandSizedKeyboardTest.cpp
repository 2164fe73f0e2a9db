#include "keyboard/UIPianoKey.h"
#include "lesson/LessonScene.h"
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::LessonScene;

struct Screen {
    const char* name;
    ScreenMetrics metrics;
    // White keys in view: the whole piece where it fits at a fingertip's
    // width, else as many as fit so.
    int keysInView;
    // Whether the keyboard moves from part to part.
    bool glides;
};

// The catalogue's widest piece spans 13 white keys, and one of its parts 11:
// on a phone held upright the whole piece would give keys of 5 mm.
const Screen screens[] = {{"phone portrait", {1080, 2340, 420.0f}, 7, true},
                          {"tablet landscape", {1280, 800, 160.0f}, 13, false}};

bool wholeInView(const Rect& key, const Rect& area) {
    return key.x >= area.x - 0.5f && key.x + key.width <= area.x + area.width + 0.5f;
}

// Played right through from its first note: at every expected note of every
// part, once the keyboard has come to rest, that note's key is wholly in view
// and every white key is at least 9 mm wide.
TEST(HandSizedKeyboard, EveryNoteOfEveryPartIsOnAVisibleKeyAsWideAsAFingertip) {
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        LessonScene scene;
        scene.engine().screen() = screen.metrics;
        scene.open(KS_SOURCE_DIR "/catalogue/music/minuet-in-g.msc", scene.storeProgress(1));
        ASSERT_TRUE(scene.waitForLoad());
        UIPiano& keyboard = *scene.gm->uiPiano;
        const Rect area = Layout::screenRect(*keyboard.object().parent());
        const float whiteKey = keyboard.object().rect.sizeDelta.x / 42.0f;
        EXPECT_GE(whiteKey * 25.4f / screen.metrics.dpi, 9.0f);
        EXPECT_NEAR(area.width / whiteKey, screen.keysInView, 0.01f);

        int parts = 0;
        int notes = 0;
        int glides = 0;
        int slid = 0;
        while (!scene.gm->doneDialog->activeSelf()) {
            ASSERT_TRUE(scene.waitForTurn());
            ++parts;
            // The last note's release starts the next part's demonstration.
            const int end = scene.gm->learningManager->getLastLearningPart().endPos;
            for (int left = end - scene.gm->currentNote; left > 0; --left) {
                // A glide takes frames: the keys slide, they do not jump.
                if (keyboard.gliding()) {
                    const float from = keyboard.object().rect.anchoredPosition.x;
                    scene.headless.frames(1);
                    ++glides;
                    slid += keyboard.gliding() && keyboard.object().rect.anchoredPosition.x != from;
                }
                ASSERT_TRUE(scene.runUntil([&] { return !keyboard.gliding(); }));
                const std::string& note = scene.noteName(scene.gm->currentNote);
                const Rect key = Layout::screenRect(keyboard.keys.at(note)->object());
                ASSERT_TRUE(wholeInView(key, area))
                    << note << " (note " << scene.gm->currentNote << ") at " << key.x;
                scene.tap(note);
                ++notes;
            }
        }
        // Every part was played, and the fit was logged once, for the piece.
        EXPECT_GT(parts, 100);
        EXPECT_GT(notes, parts);
        EXPECT_EQ(glides > 0, screen.glides);
        EXPECT_EQ(slid, glides);
        const std::vector<std::string> lines = scene.log.infos();
        const auto count = [&](const std::string& start) {
            return std::ranges::count_if(
                lines, [&](const std::string& line) { return line.starts_with(start); });
        };
        EXPECT_EQ(count("startNoteIndex="), 1);
        EXPECT_EQ(count("after change  minNote=22 maxNote=34 noteCount=13"), 1);
    }
}

} // namespace
} // namespace ks

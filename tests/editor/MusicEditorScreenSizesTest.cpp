/*
 * Shows the editor on a range of screen shapes and checks that its buttons and texts are large
 * enough, stay on the screen and do not collide. The fixture opens a piece with a break and a
 * skip; each test brings up one state, runs frames so that the layout settles, and hands the
 * objects to checkScreen. Sizes are judged in millimetres, worked out from pixels and the dpi of
 * the shape. Pictures are saved along the way only when environment variables name a folder.
 */
#include "app/AppPaths.h"
#include "editor/EditorScene.h"
#include "platform/Engine.h"
#include "platform/curl/CurlWeb.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "support/FontMeter.h"
#include "support/ScreenChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace ks {
namespace {

// Phones, tablets and desktops, both ways round where they turn.
const test::ScreenShape shapes[] = {
    {1080, 2340, 420.0f}, {2340, 1080, 420.0f}, {1080, 1920, 480.0f}, {800, 1280, 160.0f},
    {1280, 800, 160.0f},  {2048, 1536, 264.0f}, {1536, 2048, 264.0f}, {1920, 1080, 96.0f},
    {3840, 2160, 163.0f}, {1366, 768, 96.0f}};

// Keys are built as keepPicture builds its names: the state, a dash and the name of the shape.
const std::map<std::string, std::string> docsPictures{{"editor-2048x1536@264", "editor.png"}};

// Walks the tree depth first; a hidden object ends its branch, so nothing under it is listed. One
// object can land in both lists, and empty texts are left out.
void collect(Object& object, std::vector<Object*>& buttons, std::vector<Object*>& texts) {
    if (!object.activeInHierarchy()) {
        return;
    }
    if (object.getComponent<Button>()) {
        buttons.push_back(&object);
    }
    if (const Text* text = object.getComponent<Text>(); text && !text->text.empty()) {
        texts.push_back(&object);
    }
    for (const auto& child : object.children()) {
        collect(*child, buttons, texts);
    }
}

// The editor screen as the app builds it, on a screen of one shape, drawn
// by the software renderer.
class MusicEditorScreenSizesTest : public ::testing::TestWithParam<test::ScreenShape> {
protected:
    MusicEditorScreenSizesTest() {
        scene.headless.engine().screen().dpi = GetParam().dpi;
        // A piece in the middle: a break mark before the current note, a
        // skip that joins the two after it.
        MusicData music = test::EditorScene::piece(30);
        music.notes[8].isBreak = 1;
        music.notes[15].name = "C#5";
        scene.open(music);
        // Nine steps lead to note 9, one past the break on note 8, so the mark shows in the cell
        // just before the current one. The skip is raised afterwards because it belongs to the
        // current note.
        for (int i = 0; i < 9; ++i) {
            scene.tap("actionNext");
        }
        scene.tap("actionIncreaseSkip", 2);
    }

    // Renders the frame and checks what a person could see or touch: from
    // `top` down (the dialog when it shows, else the whole screen).
    void checkScreen(const std::string& state, Object& top) {
        SCOPED_TRACE(state + " at " + test::nameOf(GetParam()));
        canvas.render(scene.headless.engine().makeDrawList());
        keepPicture(state);
        const float dpi = GetParam().dpi;
        const Rect screen = scene.headless.engine().screenRect();
        std::vector<Object*> buttons;
        std::vector<Object*> texts;
        collect(top, buttons, texts);
        // With no buttons the loops below would pass without having checked anything.
        ASSERT_FALSE(buttons.empty());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Rect a = Layout::screenRect(*buttons[i]);
            // Pixels / dpi * 25.4 gives millimetres: 9 mm is about 57 pixels at 160 dpi and 149 at
            // 420. The 0.01 allows for rounding.
            EXPECT_GE(a.height / dpi * 25.4f, 9.0f - 0.01f) << buttons[i]->name();
            EXPECT_TRUE(test::inside(a, screen)) << buttons[i]->name() << " leaves the screen";
            // Starting at i + 1 compares each pair once and no button with itself.
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                EXPECT_FALSE(test::overlap(a, Layout::screenRect(*buttons[j])))
                    << buttons[i]->name() << " overlaps " << buttons[j]->name();
            }
        }
        for (Object* object : texts) {
            const Text& label = *object->getComponent<Text>();
            EXPECT_GE(label.fontSize / dpi * 25.4f, 2.5f - 0.01f) << object->name();
            // Its font size has been checked above; only the fit and the screen edge are passed
            // over, as its lines may run past the view.
            if (object->name() == "exportText") {
                // Lines that scroll.
                continue;
            }
            const Rect rect = Layout::screenRect(*object);
            const std::string misfit = fonts.misfit(label, rect);
            EXPECT_TRUE(misfit.empty())
                << object->name() << " \"" << label.text << "\": " << misfit;
            EXPECT_TRUE(test::inside(rect, screen)) << object->name() << " leaves the screen";
        }
    }

    void keepPicture(const std::string& state) {
        const std::string name = state + "-" + test::nameOf(GetParam());
        if (const char* folder = std::getenv("KS_SCREENSHOT_DIR")) {
            canvas.savePng(std::string(folder) + "/" + name + ".png");
        }
        const auto shown = docsPictures.find(name);
        // Only a shape and state listed in docsPictures is written here, under its short name.
        if (const char* folder = std::getenv("KS_DOCS_DIR");
            folder && shown != docsPictures.end()) {
            canvas.savePng(std::string(folder) + "/" + shown->second);
        }
    }

    // Declared before the canvas, whose initialiser takes the engine from it; members are built in
    // this order and destroyed in reverse.
    test::EditorScene scene;
    SoftwareCanvas canvas{scene.headless.engine(), GetParam().width, GetParam().height,
                          AppPaths::assetsDirectory()};
    test::FontMeter fonts{AppPaths::assetsDirectory() + "/fonts"};
};

TEST_P(MusicEditorScreenSizesTest, TheEditorFits) {
    // The canvas gave the screen its size after the screen was laid out.
    scene.headless.frames(2);
    // Makes sure the constructor's taps arrived, so that the state measured is the intended one.
    ASSERT_EQ(scene.text("noteNumber"), "10 / 30");
    EXPECT_TRUE(scene.visible("noteStrip/noteCell2/breakMark"));
    checkScreen("editor", scene.headless.engine().root());
    // The parts that show the note lie apart from the buttons.
    for (const char* part : {"noteInfo", "topBar"}) {
        const Rect rect = Layout::screenRect(scene.named(part));
        for (const char* group : {"playback", "slices", "skips"}) {
            EXPECT_FALSE(test::overlap(rect, Layout::screenRect(scene.named(group))))
                << part << " lies over " << group;
        }
    }
}

TEST_P(MusicEditorScreenSizesTest, TheExportDialogFits) {
    scene.headless.engine().setWeb(std::make_shared<CurlWeb>());
    scene.headless.frames(2);
    // Nothing listens there: the upload fails at once, and shows the text.
    scene.tap("actionExportXml");
    // The request runs outside the frame loop, so its failure may take some real time to arrive.
    ASSERT_TRUE(scene.runUntil([&] { return scene.visible("exportDialog"); }));
    scene.headless.frames(2);
    // Starting from the card keeps the editor's own buttons behind the dialog out of the overlap
    // check.
    checkScreen("editor-export", *scene.named("exportDialog").find("card"));
    // checkScreen does not test where the scrolling text lies, so the view that holds it is
    // checked against the card here.
    EXPECT_TRUE(test::inside(Layout::screenRect(scene.named("exportView")),
                             Layout::screenRect(*scene.named("exportDialog").find("card"))));
}

TEST_P(MusicEditorScreenSizesTest, TheMessageOfAnUnreadablePieceFits) {
    // No such file was written, so opening fails and the message takes the place of the
    // constructor's piece.
    scene.open(scene.headless.dataDirectory() + "/missing.msc");
    scene.headless.frames(2);
    ASSERT_TRUE(scene.visible("loadFailedText"));
    checkScreen("editor-unreadable", scene.headless.engine().root());
    EXPECT_FALSE(test::overlap(Layout::screenRect(scene.named("loadFailedText")),
                               Layout::screenRect(scene.named("playback"))));
}

INSTANTIATE_TEST_SUITE_P(Shapes, MusicEditorScreenSizesTest, ::testing::ValuesIn(shapes),
                         test::testName);

} // namespace
} // namespace ks

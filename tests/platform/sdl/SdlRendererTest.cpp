/*
 * Checks that redrawing only the changed parts of a screen gives the same pixels as drawing all of
 * it, and that little is redrawn. The fixture builds a small screen and renders it once; a test
 * then changes objects in the tree and passes a new draw list to renderChanges(), which compares
 * it with what was drawn before and returns the regions it painted. One test compares every pixel
 * with a fresh canvas, the other looks at the regions.
 */
#include "platform/sdl/SdlRenderer.h"

#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace ks {
namespace {

// buildScreen() spreads its seven white keys over the same 480, so a new width has to be changed
// there too.
constexpr int kWidth = 480;
constexpr int kHeight = 240;
constexpr const char* kAssets = KS_SOURCE_DIR "/assets";

Object& addImage(Object& parent, const std::string& name, RectTransform rect, Color color,
                 float cornerRadius = 0.0f) {
    Object& object = parent.createChild(name);
    object.rect = rect;
    Image& image = object.addComponent<Image>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    return object;
}

Text& addText(Object& parent, const std::string& name, RectTransform rect, std::string text,
              float size = 14.0f) {
    Object& object = parent.createChild(name);
    object.rect = rect;
    Text& label = object.addComponent<Text>();
    label.text = std::move(text);
    label.fontSize = size;
    return label;
}

// A lesson's screen in small: keys at fractional places, black keys over the
// white ones, labels, a translucent cover, pictures (one with rounded
// corners), a text wider than its rectangle and a scrolled list.
void buildScreen(Object& root) {
    addImage(root, "paper", RectTransform::fill(), {0.97f, 0.95f, 0.9f, 1.0f});
    Object& keys = addImage(root, "keys", RectTransform::at({0.0f, 1.0f}, {480.0f, 130.0f}),
                            {0.1f, 0.1f, 0.1f, 1.0f});
    keys.rect.pivot = {0.0f, 1.0f};
    // About 68.57 a key, so the edges fall between pixels: key 3 runs from 206.71 to 273.29. A
    // redraw has to cover the partly filled pixels at both ends.
    const float white = 480.0f / 7.0f;
    for (int i = 0; i < 7; ++i) {
        Object& key = addImage(keys, "white" + std::to_string(i),
                               RectTransform::at({0.0f, 0.0f}, {white - 2.0f, 130.0f}),
                               {1.0f, 1.0f, 1.0f, 1.0f}, 6.0f);
        key.rect.pivot = {0.0f, 0.0f};
        key.rect.anchoredPosition = {i * white + 1.0f, 0.0f};
        Text& label = addText(key, "label", RectTransform::fill(), std::to_string(i));
        label.verticalAlign = VerticalAlign::Bottom;
        label.wrap = false;
    }
    // There is no black key at 3, as between E and F. The others are centred on the border between
    // two white keys and are added after them, so they are drawn on top.
    for (int i : {1, 2, 4, 5, 6}) {
        Object& key = addImage(keys, "black" + std::to_string(i),
                               RectTransform::at({0.0f, 0.0f}, {white * 0.6f, 80.0f}),
                               {0.1f, 0.1f, 0.12f, 1.0f}, 4.0f);
        key.rect.pivot = {0.5f, 0.0f};
        key.rect.anchoredPosition = {i * white, 0.0f};
        Text& label = addText(key, "label", RectTransform::fill(), std::to_string(i) + "#", 9.0f);
        label.color = {1.0f, 1.0f, 1.0f, 1.0f};
        label.verticalAlign = VerticalAlign::Bottom;
    }
    Text& title = addText(root, "title",
                          RectTransform::at({0.5f, 0.0f}, {60.0f, 30.0f}, {0.0f, 20.0f}), "Title");
    title.wrap = false;
    Object& button =
        addImage(root, "button", RectTransform::at({0.0f, 0.0f}, {90.5f, 41.3f}, {70.0f, 40.0f}),
                 {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f);
    button.getComponent<Image>()->picture = "pictures/mode-easy.png";
    addText(button, "caption", RectTransform::fill(), "Mode");
    addImage(root, "icon", RectTransform::at({0.0f, 0.0f}, {37.3f, 29.6f}, {20.0f, 70.0f}),
             {1.0f, 1.0f, 1.0f, 1.0f})
        .getComponent<Image>()
        ->picture = "pictures/playing-on.png";

    Object& list = root.createChild("list");
    list.rect = RectTransform::at({1.0f, 0.0f}, {150.0f, 95.0f}, {-100.0f, 60.0f});
    list.addComponent<ScrollList>();
    Object& content = list.createChild("content");
    for (int i = 0; i < 6; ++i) {
        RectTransform row = RectTransform::fill();
        row.sizeDelta.y = 30.0f;
        Object& item = addImage(content, "row" + std::to_string(i), row,
                                {0.3f + 0.1f * i, 0.5f, 0.8f, 1.0f}, 8.0f);
        addText(item, "name", RectTransform::fill(), "Row " + std::to_string(i));
    }
    // Half a unit puts the row edges between pixels, and the offset leaves the top row cut off by
    // the list's edge.
    list.getComponent<ScrollList>()->setScrollOffset(12.5f);

    Text& marked =
        addText(root, "marked", RectTransform::at({0.0f, 0.0f}, {120.0f, 20.0f}, {180.0f, 80.0f}),
                "selected");
    marked.horizontalAlign = HorizontalAlign::Left;
    // Added last, so it lies over what came before. Whatever changes beneath it has to be blended
    // with it again.
    addImage(root, "cover", RectTransform::at({0.0f, 0.0f}, {150.0f, 150.0f}, {40.0f, 50.0f}),
             {0.2f, 0.4f, 1.0f, 0.4f}, 20.0f);
}

// Overlapping regions would count twice, so the sum is the painted area only while the regions are
// apart.
int area(const std::vector<SDL_Rect>& regions) {
    int total = 0;
    for (const SDL_Rect& region : regions) {
        total += region.w * region.h;
    }
    return total;
}

class SdlRendererTest : public ::testing::Test {
protected:
    // The members are ready by now, the engine before the canvas that uses it. This first render
    // is what later calls to renderChanges() are compared with; without it they would have no
    // earlier frame.
    SdlRendererTest() {
        EventSystem::install(headless.engine());
        headless.build(buildScreen);
        canvas.render(frame());
    }

    Object& root() { return headless.engine().root(); }
    const DrawList& frame() { return headless.engine().makeDrawList(); }
    // Throws for an unknown path, so a misspelt name in a test is reported by name instead of
    // ending in a null pointer.
    Object& find(const char* path) {
        Object* found = root().find(path);
        if (!found) {
            throw std::logic_error(std::string("no object '") + path + "'");
        }
        return *found;
    }
    Image& image(const char* path) { return *find(path).getComponent<Image>(); }

    // Every pixel of the canvas is the pixel that a fresh canvas drawing the
    // whole tree has.
    ::testing::AssertionResult showsAWholeFrame() {
        SoftwareCanvas whole(headless.engine(), kWidth, kHeight, kAssets);
        // One of the changes sets the canvas's background, and the fresh canvas would otherwise
        // still have its default.
        whole.renderer().background = canvas.renderer().background;
        whole.render(frame());
        int differing = 0;
        std::string first;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The counter goes up only for pixels that differ, and its old value is 0 just
                // once, so the first place is kept while the count runs on.
                if (!(canvas.pixel(x, y) == whole.pixel(x, y)) && differing++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        if (differing == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << differing << " pixels differ, the first at " << first;
    }

    test::HeadlessEngine headless;
    SoftwareCanvas canvas{headless.engine(), kWidth, kHeight, kAssets};
};

TEST_F(SdlRendererTest, RedrawingTheChangesGivesThePixelsOfAWholeFrame) {
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters: each change works on the screen the earlier ones left. The cover has to
    // be hidden before it can show again, and the keys are destroyed only after the changes that
    // need them.
    const Change changes[] = {
        {"a white key under black keys lights up",
         [&] {
             image("white2").color = {0.0f, 1.0f, 0.0f, 1.0f};
         }},
        {"a black key lights up",
         [&] {
             image("black4").color = {1.0f, 0.5f, 0.0f, 1.0f};
         }},
        {"two keys far apart change",
         [&] {
             image("white0").color = {1.0f, 0.0f, 0.0f, 1.0f};
             image("white6").color = {1.0f, 0.0f, 0.0f, 1.0f};
         }},
        {"a text outgrows its rectangle",
         [&] { find("title").getComponent<Text>()->text = "A title much wider than its box"; }},
        {"the translucent cover changes colour",
         [&] {
             // A translucent object cannot be painted over its old self, since the old colour
             // would shine through. Everything below it in the region has to be drawn again first.
             image("cover").color = {1.0f, 0.2f, 0.2f, 0.6f};
         }},
        {"an object is hidden", [&] { find("cover").setActive(false); }},
        {"it shows again", [&] { find("cover").setActive(true); }},
        {"an object moves",
         [&] {
             // Both the old place and the new one need drawing, or a copy of the button would stay
             // behind.
             find("button").rect.anchoredPosition = {95.3f, 52.7f};
         }},
        {"an object appears between others",
         [&] {
             // The new object is the last child of the keys, so it is drawn over them but under
             // the later children of the root, such as the cover.
             addImage(find("keys"), "extra", RectTransform::at({0.3f, 0.2f}, {50.0f, 50.0f}),
                      {0.5f, 0.0f, 0.5f, 1.0f}, 12.0f);
         }},
        {"a white key moves in front of the black keys",
         [&] {
             // Through another parent: the key ends up last among its siblings.
             Object& key = find("white1");
             key.setParent(root());
             key.setParent(find("keys"));
         }},
        {"the list scrolls",
         [&] { find("list").getComponent<ScrollList>()->setScrollOffset(47.0f); }},
        {"a picture changes", [&] { image("icon").picture = "pictures/playing-off.png"; }},
        {"a text is marked",
         [&] {
             find("marked").getComponent<Text>()->highlight = {0.2f, 0.4f, 1.0f, 1.0f};
         }},
        {"a component is removed",
         [&] {
             Object& button = find("button");
             button.removeComponent(*button.getComponent<Image>());
             headless.frames(1);
         }},
        {"an object is destroyed",
         [&] {
             find("keys").destroy();
             headless.frames(1);
         }},
        {"the background changes",
         [&] {
             canvas.renderer().background = {0.3f, 0.0f, 0.3f, 1.0f};
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        canvas.renderChanges(frame());
        EXPECT_TRUE(showsAWholeFrame()) << change.what;
    }
}

TEST_F(SdlRendererTest, OnlyWhatChangedIsDrawn) {
    // The fixture has already drawn this same tree, so no region is left to paint.
    EXPECT_TRUE(canvas.renderChanges(frame()).empty()) << "nothing changed";

    image("white3").color = {0.0f, 1.0f, 0.0f, 1.0f};
    const std::vector<SDL_Rect> key = canvas.renderChanges(frame());
    ASSERT_EQ(key.size(), 1u);
    // Rounded outwards, key 3 covers pixels 206 to 274, which is 68, and a pixel on either side
    // makes 70.
    EXPECT_LE(key[0].w, 72) << "the key and a pixel around it";
    // The key stands on the lower edge, so the extra pixel below it must be cut off at the canvas.
    EXPECT_EQ(key[0].y + key[0].h, kHeight);

    image("white0").color = {0.0f, 1.0f, 0.0f, 1.0f};
    image("white6").color = {0.0f, 1.0f, 0.0f, 1.0f};
    // Key 0 ends near 68 and key 6 starts near 412. One box around both would repaint the five
    // keys between them for nothing.
    EXPECT_EQ(canvas.renderChanges(frame()).size(), 2u) << "keys far apart";

    canvas.renderer().invalidate();
    const std::vector<SDL_Rect> all = canvas.renderChanges(frame());
    EXPECT_EQ(area(all), kWidth * kHeight) << "drawn whole after invalidate()";
}

} // namespace
} // namespace ks

/*
 * Builds a draw list from a small object tree and checks its items: which objects get one, in what
 * order, of what kind, with what rectangle and clip, and whether they take input. The fixture sets
 * up the tree, runs a frame so that the scroll list places its rows, then builds the list. The
 * tests read it through summary and itemOf, or change the tree and build again.
 */
#include "platform/ui/DrawListBuilder.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTesting.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

using test::place;
using ::testing::ElementsAre;

// Short names for the expected lines in summary. A value outside the enumeration gives "?".
const char* kindName(DrawItem::Kind kind) {
    switch (kind) {
    case DrawItem::Kind::HitArea:
        return "hit";
    case DrawItem::Kind::Fill:
        return "fill";
    case DrawItem::Kind::RoundedFill:
        return "rounded";
    case DrawItem::Kind::Picture:
        return "picture";
    case DrawItem::Kind::Text:
        return "text";
    }
    return "?";
}

// A screen of 400x400: a panel with an image, a label and children; a
// hidden object; things that draw nothing; a list whose viewport shows one
// and a half of its three rows.
class DrawListBuilderTest : public ::testing::Test {
protected:
    DrawListBuilderTest() {
        headless.engine().screen().widthPixels = 400;
        headless.engine().screen().heightPixels = 400;
        headless.build([](Object& root) {
            Object& panel = place(root, "panel", {10, 10, 200, 100});
            panel.addComponent<Image>().cornerRadius = 8.0f;
            panel.addComponent<Text>().text = "title";
            // Positions are relative to the parent: 5,5 inside the panel at 10,10 ends up at 15,15
            // on screen.
            place(panel, "icon", {5, 5, 20, 20}).addComponent<Image>().picture = "icon.png";
            Object& hidden = place(panel, "hidden", {0, 0, 10, 10});
            hidden.addComponent<Image>();
            place(hidden, "belowHidden", {0, 0, 5, 5}).addComponent<Image>();
            // Only the parent is switched off, yet the child below it must vanish from the list
            // too.
            hidden.setActive(false);
            place(root, "empty", {0, 0, 10, 10}).addComponent<Text>();
            // A fully transparent image draws nothing but still takes input, so it is listed as a
            // hit area. The next one, "clear", also gives up its input and gets no item at all.
            place(root, "glass", {0, 0, 10, 10}).addComponent<Image>().color.a = 0.0f;
            place(root, "clear", {0, 0, 10, 10}).addComponent<Image>().color.a = 0.0f;
            root.find("clear")->getComponent<Image>()->raycastTarget = false;
            place(root, "button", {300, 0, 50, 50}).addComponent<Button>();
            // Inside this lambda the name means the list object; the draw list member of the same
            // name is not captured.
            Object& list = place(root, "list", {0, 200, 100, 60});
            list.addComponent<Image>();
            list.addComponent<ScrollList>();
            Object& content = list.createChild("content");
            for (const char* name : {"row0", "row1", "row2"}) {
                // All rows start at the top; the scroll list stacks them to 0, 40 and 80. In a
                // viewport of 60, row0 is whole, row1 shows 20 pixels and row2 lies outside.
                Object& row = place(content, name, {0, 0, 100, 40});
                row.addComponent<Image>();
                place(row, "name", {0, 0, 100, 40}).addComponent<Text>().text = name;
            }
        });
        headless.frames(1); // the list lays out its rows
        DrawListBuilder::build(headless.engine().root(), headless.engine().screenRect(), list);
    }

    std::vector<std::string> summary() const {
        std::vector<std::string> lines;
        for (const DrawItem& item : list.items) {
            lines.push_back(item.source->name() + " " + kindName(item.kind) +
                            (item.takesInput ? " input" : ""));
        }
        return lines;
    }
    const DrawItem& itemOf(const std::string& name) const {
        // Returns the first match in drawing order, which matters for names that occur twice, such
        // as "panel" with its image and its title.
        for (const DrawItem& item : list.items) {
            if (item.source->name() == name) {
                return item;
            }
        }
        throw std::logic_error("no item of " + name);
    }

    test::HeadlessEngine headless;
    DrawList list;
};

TEST_F(DrawListBuilderTest, ListsTheVisibleDrawingInDrawingOrderWithWhatTakesInput) {
    // The panel's title counts as input because its object also carries an Image, while the row
    // labels, with a Text alone, do not. Missing are the hidden pair, the empty text, "clear" and
    // row2.
    EXPECT_THAT(summary(),
                ElementsAre("panel rounded input", "panel text input", "icon picture input",
                            "glass hit input", "button hit input", "list fill input",
                            "row0 fill input", "name text", "row1 fill input", "name text"));
}

TEST_F(DrawListBuilderTest, ItemsCarryTheirRectangleAndTheClipOfTheListTheyAreIn) {
    EXPECT_EQ(itemOf("icon").rect, (Rect{15, 15, 20, 20}));
    EXPECT_EQ(itemOf("icon").picture, "icon.png");
    EXPECT_EQ(itemOf("panel").cornerRadius, 8.0f);
    EXPECT_FALSE(itemOf("list").clip) << "a list is not cut to itself";
    const DrawItem& row1 = itemOf("row1");
    // The rectangle is the whole row, 240 to 280, although the viewport ends at 260; the cutting
    // is left to the clip.
    EXPECT_EQ(row1.rect, (Rect{0, 240, 100, 40}));
    ASSERT_TRUE(row1.clip);
    EXPECT_EQ(*row1.clip, (Rect{0, 200, 100, 60}));
    EXPECT_EQ(list.items.back().clip, row1.clip) << "the row's children lie in the same clip";
}

TEST_F(DrawListBuilderTest, ARebuildFollowsTheTree) {
    Object& root = headless.engine().root();
    // 60 is as far as the list goes: 3 * 40 of content less 60 of viewport. Row1 moves to 180 and
    // keeps 20 pixels in view, row2 fills 220 to 260, and row0 is gone.
    root.find("list")->getComponent<ScrollList>()->setScrollOffset(60.0f);
    root.find("panel")->setActive(false);
    root.find("button")->destroy();
    // No frame runs before this, so the scroll, the hiding and the destroying must all show at
    // once. The same list is passed again and must not keep its old items.
    DrawListBuilder::build(root, headless.engine().screenRect(), list);
    EXPECT_THAT(summary(), ElementsAre("glass hit input", "list fill input", "row1 fill input",
                                       "name text", "row2 fill input", "name text"));
}

} // namespace
} // namespace ks

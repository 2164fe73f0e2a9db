/*
 * Follows input from a point on the screen to the object that reacts. The first fixture asks
 * EventSystem::hitTest directly, on a draw list built from the tree. The other two install the
 * event system, queue pointer events and run a frame, which delivers them: one with recording
 * handlers and a button, one with a scroll list of buttons. Objects must be laid out by a frame
 * before a test relies on the places of list rows.
 */
#include "platform/ui/EventSystem.h"

#include "platform/ui/Button.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTesting.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using test::place;
using test::queue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A screen of 400x400: a background image, a panel (with a child image and
// a label) over it, a hidden cover over everything, a clipping list and a
// button that draws nothing.
class HitTestTest : public ::testing::Test {
protected:
    HitTestTest() {
        headless.engine().screen().widthPixels = 400;
        headless.engine().screen().heightPixels = 400;
        headless.build([](Object& root) {
            place(root, "background", {0, 0, 400, 400}).addComponent<Image>();
            Object& panel = place(root, "panel", {0, 0, 200, 200});
            panel.addComponent<Image>();
            place(panel, "icon", {0, 0, 50, 50}).addComponent<Image>();
            // A Text lets presses through unless raycastTarget is set, as on the next label; an
            // Image takes them unless it is cleared, as on "glass".
            place(panel, "label", {0, 100, 200, 50}).addComponent<Text>().text = "passes";
            place(panel, "solidLabel", {0, 150, 200, 50}).addComponent<Text>().raycastTarget = true;
            place(panel, "glass", {100, 0, 100, 50}).addComponent<Image>().raycastTarget = false;
            Object& cover = place(root, "cover", {300, 0, 100, 100});
            cover.addComponent<Image>();
            place(cover, "coverChild", {0, 0, 50, 50}).addComponent<Image>();
            cover.setActive(false);
            Object& list = place(root, "list", {200, 300, 200, 50});
            list.addComponent<ScrollList>();
            Object& content = list.createChild("content");
            // The row is 100 tall in a viewport of 50, so its lower half, 350 to 400 on screen, is
            // cut off.
            place(content, "row", {0, 0, 200, 100}).addComponent<Image>();
            // A button without an image; it can be hit only because its handler gets a hit area in
            // the draw list.
            place(root, "pad", {250, 150, 50, 50}).addComponent<Button>();
        });
        headless.frames(1); // the list lays out its rows
    }
    test::HeadlessEngine headless;
};

TEST_F(HitTestTest, FindsTheTopMostVisibleObjectThatTakesInput) {
    struct Case {
        Vec2 point;
        const char* expected;
    };
    // The point 300,200 is the far corner of "pad", 250 + 50 by 150 + 50, and does not belong to
    // it.
    const Case cases[] = {
        {{10, 10}, "icon"},         // a child lies over its parent
        {{100, 60}, "panel"},       // the parent itself
        {{100, 120}, "panel"},      // a label without raycast lets the press through
        {{100, 170}, "solidLabel"}, // a label with raycast takes it
        {{150, 20}, "panel"},       // an image without raycast too
        {{310, 10}, "background"},  // a hidden object and its children are not hit
        {{300, 200}, "background"}, // a later sibling over an earlier one
        {{250, 320}, "row"},        // a row inside the list's viewport
        {{250, 380}, "background"}, // the same row, cut off by the viewport
        {{260, 160}, "pad"},        // a handler that draws nothing
        {{-5, 10}, "nothing"},      // off screen
    };
    DrawList list;
    // The hit test reads only this list, not the tree, so the list has to be built after the rows
    // are laid out.
    DrawListBuilder::build(headless.engine().root(), headless.engine().screenRect(), list);
    for (const auto& c : cases) {
        const Object* hit = EventSystem::hitTest(list, c.point);
        EXPECT_EQ(hit ? hit->name() : "nothing", c.expected)
            << "at " << c.point.x << "," << c.point.y;
    }
}

// Two recording objects side by side and a button below them.
class PointerEventsTest : public ::testing::Test {
protected:
    PointerEventsTest() {
        headless.engine().screen().widthPixels = 400;
        headless.engine().screen().heightPixels = 400;
        // The event system is installed before any frame runs; the frames then hand it the queued
        // events.
        EventSystem::install(headless.engine());
        headless.build([this](Object& root) {
            // Both handlers write to the one log, as object name, event and pointer number, so the
            // log shows the order across objects.
            place(root, "left", {0, 0, 100, 100}).addComponent<test::RecordingHandler>(log);
            Object& right = place(root, "right", {200, 0, 100, 100});
            right.addComponent<test::RecordingHandler>(log);
            // An image on the right object: its press goes to the right object's handler.
            place(right, "rightIcon", {0, 0, 20, 20}).addComponent<Image>();
            Object& buttonObject = place(root, "button", {0, 200, 100, 100});
            buttonObject.addComponent<Image>();
            button = &buttonObject.addComponent<Button>();
            button->addAction([this] { ++clicks; });
        });
    }
    // Delivers everything queued since the last frame, in the order it was queued.
    void frame() { headless.frames(1); }

    test::HeadlessEngine headless;
    std::vector<std::string> log;
    Button* button = nullptr;
    int clicks = 0;
};

// Each pointer number has a press of its own. Pointer 3 goes up first, and that must not end the
// press of pointer 0.
TEST_F(PointerEventsTest, TwoPointersPressTwoObjectsAtOnce) {
    Engine& engine = headless.engine();
    queue(engine, 0, PointerPhase::Down, {50, 50});
    queue(engine, 3, PointerPhase::Down, {205, 5}); // on the icon of the right object
    frame();
    queue(engine, 3, PointerPhase::Up, {250, 50});
    frame();
    queue(engine, 0, PointerPhase::Up, {50, 50});
    frame();
    EXPECT_THAT(log, ElementsAre("left down 0", "right down 3", "right up 3", "left up 0"));
}

// The whole gesture fits in one frame. The first move has no press and the 5 pixel move stays
// under the threshold, so neither is logged; the two long moves give the two drags. The last of
// them and the up lie over the right object, but go to the left one, which holds the press.
TEST_F(PointerEventsTest, TheUpGoesWhereThePointerWentDownAndDragsFollowIt) {
    Engine& engine = headless.engine();
    queue(engine, 0, PointerPhase::Move, {50, 50}); // a pointer that is not down
    queue(engine, 0, PointerPhase::Down, {50, 50});
    queue(engine, 0, PointerPhase::Move, {55, 50}); // within the drag threshold
    queue(engine, 0, PointerPhase::Move, {150, 50});
    queue(engine, 0, PointerPhase::Move, {250, 50}); // over the right object
    queue(engine, 0, PointerPhase::Up, {250, 50});
    frame();
    EXPECT_THAT(log, ElementsAre("left down 0", "left drag 0", "left drag 0", "left up 0"));
}

TEST_F(PointerEventsTest, AButtonClicksOnlyWhenThePointerComesUpInsideIt) {
    struct Case {
        const char* what;
        Vec2 down;
        Vec2 up;
        int clicks;
    };
    const Case cases[] = {
        {"down and up inside", {50, 250}, {60, 260}, 1},
        {"slid off before the up", {50, 250}, {50, 350}, 0},
        {"slid on from outside", {50, 350}, {50, 250}, 0},
        {"slid off and back", {50, 250}, {50, 251}, 1},
    };
    for (const auto& c : cases) {
        clicks = 0;
        queue(headless.engine(), 0, PointerPhase::Down, c.down);
        frame();
        // In every case the pointer first leaves the button, which covers 0 to 100 by 200 to 300.
        // Only where it went down and where it comes up may decide about the click.
        queue(headless.engine(), 0, PointerPhase::Move, {300, 300});
        queue(headless.engine(), 0, PointerPhase::Up, c.up);
        frame();
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    // The same tap that clicked before must now do nothing.
    button->interactable = false;
    clicks = 0;
    queue(headless.engine(), 0, PointerPhase::Down, {50, 250});
    queue(headless.engine(), 0, PointerPhase::Up, {50, 250});
    frame();
    EXPECT_EQ(clicks, 0) << "not interactable";
}

TEST_F(PointerEventsTest, HiddenObjectsGetNoPressButAPressHeldOnThemStillEnds) {
    Engine& engine = headless.engine();
    // With the right object hidden, nothing lies under 250,50, and the press reaches no handler.
    engine.root().find("right")->setActive(false);
    queue(engine, 0, PointerPhase::Down, {250, 50});
    queue(engine, 0, PointerPhase::Up, {250, 50});
    frame();
    EXPECT_THAT(log, IsEmpty());

    queue(engine, 0, PointerPhase::Down, {50, 50});
    frame();
    // The up is owed to whoever got the down. The object is hidden in between, so a fresh hit test
    // would not find it.
    engine.root().find("left")->setActive(false);
    queue(engine, 0, PointerPhase::Up, {50, 50});
    frame();
    EXPECT_THAT(log, ElementsAre("left down 0", "left up 0"));
}

TEST_F(PointerEventsTest, AHandlerDestroyedWhilePressedIsSkipped) {
    Engine& engine = headless.engine();
    queue(engine, 0, PointerPhase::Down, {50, 50});
    queue(engine, 1, PointerPhase::Down, {250, 50});
    frame();
    // The object goes away while pointer 0 still holds it. The later move and up of that pointer
    // must reach nobody, while pointer 1 goes on and ends its own press normally.
    engine.root().find("left")->destroy();
    frame();
    queue(engine, 0, PointerPhase::Move, {80, 80});
    queue(engine, 0, PointerPhase::Up, {50, 50});
    queue(engine, 1, PointerPhase::Up, {250, 50});
    frame();
    EXPECT_THAT(log, ElementsAre("left down 0", "right down 1", "right up 1"));
}

TEST_F(PointerEventsTest, APressWhoseUpWasLostEndsBeforeTheNextPress) {
    Engine& engine = headless.engine();
    queue(engine, 0, PointerPhase::Down, {50, 50});
    // A second down of the same pointer with no up between. The old press is closed with an up to
    // the left object first, so downs and ups stay paired for each handler.
    queue(engine, 0, PointerPhase::Down, {250, 50});
    frame();
    EXPECT_THAT(log, ElementsAre("left down 0", "left up 0", "right down 0"));
}

// A list of 5 rows of 40 pixels in a viewport of 100; every row is a button.
class ScrollingTest : public ::testing::Test {
protected:
    ScrollingTest() {
        headless.engine().screen().widthPixels = 400;
        headless.engine().screen().heightPixels = 400;
        EventSystem::install(headless.engine());
        headless.build([this](Object& root) {
            Object& viewport = place(root, "list", {0, 100, 200, 100});
            viewport.addComponent<Image>();
            list = &viewport.addComponent<ScrollList>();
            Object& content = viewport.createChild("content");
            for (int i = 0; i < 5; ++i) {
                Object& row = place(content, "row", {0, 0, 200, 40});
                // The anchors tie the row to both sides of the content.
                row.rect.anchorMin.x = 0.0f;
                row.rect.anchorMax.x = 1.0f;
                row.rect.sizeDelta.x = 0.0f;
                row.addComponent<Image>();
                // Captures i by value, so that each button reports its own row.
                row.addComponent<Button>().addAction([this, i] { clicked.push_back(i); });
            }
        });
        // Lays out the rows, at 100, 140, 180, 220 and 260 on screen; only the first two are
        // wholly in view.
        headless.frames(1);
    }
    void frame() { headless.frames(1); }
    // A press, one move and the release, all in a single frame.
    void drag(Vec2 from, Vec2 to) {
        queue(headless.engine(), 0, PointerPhase::Down, from);
        queue(headless.engine(), 0, PointerPhase::Move, to);
        queue(headless.engine(), 0, PointerPhase::Up, to);
        frame();
    }

    test::HeadlessEngine headless;
    ScrollList* list = nullptr;
    std::vector<int> clicked;
};

TEST_F(ScrollingTest, ADragOnARowScrollsInsteadOfClicking) {
    // Pulls down by 16 pixels while the list is already at its top, so the offset stays 0. Down
    // and up both lie on the third row, 180 to 220, and without the drag this would be a click.
    drag({100, 182}, {100, 198}); // past the threshold but still on the row
    EXPECT_THAT(clicked, IsEmpty());
    drag({100, 190}, {100, 150});
    // The offset follows the whole way from 190 to 150; the drag threshold is not taken off.
    EXPECT_FLOAT_EQ(list->scrollOffset(), 40.0f);
    EXPECT_THAT(clicked, IsEmpty());
    // The rows moved up by a row: a tap near the top now hits the second row.
    queue(headless.engine(), 0, PointerPhase::Down, {100, 105});
    queue(headless.engine(), 0, PointerPhase::Up, {100, 105});
    frame();
    EXPECT_THAT(clicked, ElementsAre(1));
}

TEST_F(ScrollingTest, DragAndWheelAreClampedToTheContent) {
    // The pointer travels 590 pixels and leaves the screen, but the offset stops at 5 * 40 - 100 =
    // 100. The drag back, 280 pixels, stops at 0 in the same way.
    drag({100, 190}, {100, -400});
    EXPECT_FLOAT_EQ(list->scrollOffset(), 100.0f) << "five rows of 40 in a viewport of 100";
    drag({100, 110}, {100, 390});
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0.0f);

    // The wheel needs no press; it acts on what lies under the pointer. One notch moves 40 pixels,
    // so the five notches below would reach 240 and are held at 100.
    queue(headless.engine(), 0, PointerPhase::Wheel, {100, 150}, -1.0f);
    frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 40.0f) << "a notch towards the user scrolls down";
    queue(headless.engine(), 0, PointerPhase::Wheel, {100, 150}, -5.0f);
    frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 100.0f);
    // Five notches up would bring the offset back to 0 if the list took them, so the unchanged 100
    // shows that it did not.
    queue(headless.engine(), 0, PointerPhase::Wheel, {300, 300}, 5.0f);
    frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 100.0f) << "the wheel away from the list";
}

TEST_F(ScrollingTest, ShrinkingContentPullsTheOffsetBack) {
    list->setScrollOffset(100.0f);
    Object& content = *list->content;
    // Hides all rows but the first two.
    for (std::size_t i = 2; i < content.children().size(); ++i) {
        content.children()[i]->setActive(false);
    }
    // The offset is corrected when the frame lays out the list again. The content is now 80 high
    // in a viewport of 100, and the limit is 0, not -20.
    frame();
    EXPECT_FLOAT_EQ(list->contentHeight(), 80.0f);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0.0f) << "two rows fit the viewport";
}

} // namespace
} // namespace ks

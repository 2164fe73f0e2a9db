/*
 * Checks how rectangles given by anchors, pivot and size resolve to pixels, parent before child,
 * on a screen of 1000 by 500 with y growing downwards. Placements are set while the tree is built,
 * and Layout::screenRect is then asked for the result without a frame being run. The last test
 * covers the intersection of two clip rectangles on its own.
 */
#include "platform/ui/Layout.h"

#include "platform/Object.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

class LayoutTest : public ::testing::Test {
protected:
    LayoutTest() {
        headless.engine().screen().widthPixels = 1000;
        headless.engine().screen().heightPixels = 500;
    }
    test::HeadlessEngine headless;
};

TEST_F(LayoutTest, NestedRectanglesResolveFromTheScreenDown) {
    Object* panel = nullptr;
    Object* bar = nullptr;
    Object* badge = nullptr;
    headless.build([&](Object& root) {
        // A panel with a margin of 50 all round, stretched over the screen.
        panel = &root.createChild("panel");
        // Stretched over the parent, the size delta is added to the parent's size: 1000 - 100 =
        // 900 and 500 - 100 = 400, centred at (50, 50).
        panel->rect = RectTransform::fill();
        panel->rect.sizeDelta = {-100.0f, -100.0f};
        // A bar over the panel's lower half, 20 shorter, its pivot at the bottom.
        bar = &panel->createChild("bar");
        // The anchors span the lower half of the panel, y from 250 to 450. The delta cuts its
        // height from 200 to 180, and the pivot holds the bottom edge, so the top moves to 270.
        bar->rect.anchorMin = {0.0f, 0.5f};
        bar->rect.anchorMax = {1.0f, 1.0f};
        bar->rect.pivot = {0.5f, 1.0f};
        bar->rect.sizeDelta = {0.0f, -20.0f};
        // A badge at the bar's top-right corner, hanging over it by a pivot of (0.5, 0.5).
        badge = &bar->createChild("badge");
        // Equal anchors make a point, here (950, 270), and the delta becomes the size itself.
        // Centred on that point, the badge starts at 950 - 20 = 930 and 270 - 15 = 255.
        badge->rect.anchorMin = badge->rect.anchorMax = {1.0f, 0.0f};
        badge->rect.sizeDelta = {40.0f, 30.0f};
    });
    EXPECT_EQ(Layout::screenRect(headless.engine().root()), (Rect{0.0f, 0.0f, 1000.0f, 500.0f}));
    EXPECT_EQ(Layout::screenRect(*panel), (Rect{50.0f, 50.0f, 900.0f, 400.0f}));
    EXPECT_EQ(Layout::screenRect(*bar), (Rect{50.0f, 270.0f, 900.0f, 180.0f}));
    EXPECT_EQ(Layout::screenRect(*badge), (Rect{930.0f, 255.0f, 40.0f, 30.0f}));

    // The screen's size is read anew: a resize moves everything.
    headless.engine().screen().widthPixels = 500;
    // The panel is now 400 wide and ends at x = 450, so the badge starts at 430. Its y does not
    // depend on the width.
    EXPECT_EQ(Layout::screenRect(*badge), (Rect{430.0f, 255.0f, 40.0f, 30.0f}));
}

TEST_F(LayoutTest, SetParentKeepsTheLocalPlacement) {
    Object* left = nullptr;
    Object* right = nullptr;
    Object* item = nullptr;
    headless.build([&](Object& root) {
        left = &root.createChild("left");
        left->rect = RectTransform::at({0.0f, 0.0f}, {500.0f, 500.0f});
        right = &root.createChild("right");
        // Anchored to the right edge of the screen, this half starts at x = 500.
        right->rect = RectTransform::at({1.0f, 0.0f}, {500.0f, 500.0f});
        item = &left->createChild("item");
        item->rect = RectTransform::at({0.0f, 0.0f}, {10.0f, 10.0f}, {5.0f, 5.0f});
    });
    const RectTransform before = item->rect;
    item->setParent(*right);
    EXPECT_EQ(item->parent(), right);
    EXPECT_EQ(item->rect.anchoredPosition, before.anchoredPosition);
    EXPECT_EQ(item->rect.sizeDelta, before.sizeDelta);
    // The same offset of (5, 5) is now measured from the new parent, so the item moves on screen
    // from x = 5 to x = 505.
    EXPECT_EQ(Layout::screenRect(*item), (Rect{505.0f, 5.0f, 10.0f, 10.0f}));
}

TEST(LayoutClip, ChildrenOfAClippingObjectShareItsRectangleWithTheOuterClip) {
    EXPECT_EQ(Layout::intersection({0, 0, 100, 50}, {50, 25, 100, 100}), (Rect{50, 25, 50, 25}));
    // These two do not meet: the right edge 10 lies left of the start 20. The width is held at 0
    // instead of becoming -10.
    EXPECT_EQ(Layout::intersection({0, 0, 10, 10}, {20, 20, 5, 5}).width, 0.0f);
}

} // namespace
} // namespace ks

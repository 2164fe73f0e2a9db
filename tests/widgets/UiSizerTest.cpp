/*
 * Checks that UiSizer sets its object's sizeDelta to percentages of the parent's size, each axis
 * on its own, and leaves an axis alone at 0 or less. It sizes one frame after it starts, so a test
 * runs two frames before it looks at the result. On a device the sizer then removes itself; in a
 * development preview it stays and adds a callback to OnResizeListener::onResize. That list is
 * static, so the fixture clears it around each test.
 */
#include "widgets/UiSizer.h"
#include "platform/Log.h"
#include "support/HeadlessEngine.h"
#include "widgets/OnResizeListener.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

class UiSizerTest : public ::testing::Test {
protected:
    void SetUp() override { OnResizeListener::onResize.clear(); }
    void TearDown() override { OnResizeListener::onResize.clear(); }

    // A sizer on a 100 x 200 rectangle inside a 1080 x 1920 parent.
    void buildSizer(int widthPercent, int heightPercent) {
        h.build([&](Object& root) {
            parent = &root.createChild("panel");
            parent->rect = RectTransform::at({0.0f, 0.0f}, {1080.0f, 1920.0f});
            sized = &parent->createChild("sized");
            sized->rect = RectTransform::at({0.5f, 0.5f}, {100.0f, 200.0f});
            auto& sizer = sized->addComponent<UiSizer>();
            sizer.widthPercent = widthPercent;
            sizer.heightPercent = heightPercent;
        });
    }
    // The sizer starts on the first frame and sizes one frame later.
    void startAndSize() { h.frames(2); }

    test::HeadlessEngine h;
    Object* parent = nullptr;
    Object* sized = nullptr;
};

// size is the sizeDelta expected afterwards: {50, 0} gives a width of 1080 * 50 / 100 = 540 and
// keeps the height of 200.
struct SizeCase {
    int widthPercent;
    int heightPercent;
    Vec2 size;
};

class UiSizerSizes : public UiSizerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(UiSizerSizes, SetsTheExplicitSizeToPercentagesOfTheParent) {
    buildSizer(GetParam().widthPercent, GetParam().heightPercent);
    startAndSize();
    EXPECT_EQ(sized->rect.sizeDelta, GetParam().size);
}

// Percentages above 100 are not capped, and a negative one affects only its own axis: {-5, 10}
// keeps the width of 100 and still sets the height to 192.
INSTANTIATE_TEST_SUITE_P(Percentages, UiSizerSizes,
                         ::testing::Values(SizeCase{50, 0, {540.0f, 200.0f}},
                                           SizeCase{0, 0, {100.0f, 200.0f}},
                                           SizeCase{150, 0, {1620.0f, 200.0f}},
                                           SizeCase{0, 25, {100.0f, 480.0f}},
                                           SizeCase{-5, 10, {100.0f, 192.0f}},
                                           // 1080 * 33 = 35640, / 100 in single precision.
                                           SizeCase{33, 33, {356.4f, 633.6f}}));

TEST_F(UiSizerTest, WaitsOneFrameAfterStartingForTheParentsFinalSize) {
    buildSizer(50, 50);
    h.frames(1);
    // Changed between the start and the sizing, so the result must be half of 800 x 600, not half
    // of the 1080 x 1920 the parent had at the start.
    parent->rect.sizeDelta = {800.0f, 600.0f};
    EXPECT_EQ(sized->rect.sizeDelta, (Vec2{100.0f, 200.0f}));
    h.frames(1);
    EXPECT_EQ(sized->rect.sizeDelta, (Vec2{400.0f, 300.0f}));
}

TEST_F(UiSizerTest, UsesTheParentsRectangleOnScreenWhenItsAnchorsSpan) {
    h.engine().screen().widthPixels = 1280;
    h.engine().screen().heightPixels = 800;
    h.build([&](Object& root) {
        parent = &root.createChild("panel");
        parent->rect = RectTransform::fill();
        // With spanning anchors sizeDelta is added to the size of the enclosing area, so the panel
        // is 1280 - 80 = 1200 wide and half of it is 600. Taking sizeDelta for the width would
        // give -40.
        parent->rect.sizeDelta = {-80.0f, 0.0f};
        sized = &parent->createChild("sized");
        sized->addComponent<UiSizer>().widthPercent = 50;
    });
    startAndSize();
    EXPECT_EQ(sized->rect.sizeDelta.x, 600.0f);
}

TEST_F(UiSizerTest, OnADeviceItRemovesItselfAndRegistersNothing) {
    buildSizer(0, 0);
    startAndSize();
    EXPECT_EQ(sized->getComponent<UiSizer>(), nullptr);
    EXPECT_TRUE(sized->components().empty());
    EXPECT_TRUE(OnResizeListener::onResize.empty());
    EXPECT_EQ(sized->rect.sizeDelta, (Vec2{100.0f, 200.0f}));
}

TEST_F(UiSizerTest, InAPreviewItStaysAndReappliesTheSizesOnResize) {
    h.engine().platform().isDevelopmentPreview = true;
    buildSizer(50, 25);
    startAndSize();
    ASSERT_NE(sized->getComponent<UiSizer>(), nullptr);
    ASSERT_EQ(OnResizeListener::onResize.size(), 1u);

    // No frame runs after this change, so the new size of 1000 x 250 can only come from callAll().
    parent->rect.sizeDelta = {2000.0f, 1000.0f};
    OnResizeListener::callAll();
    EXPECT_EQ(sized->rect.sizeDelta, (Vec2{1000.0f, 250.0f}));
}

TEST_F(UiSizerTest, InAPreviewAResizeAfterTheScreenWasLeftTouchesNothing) {
    LogCapture log;
    h.engine().platform().isDevelopmentPreview = true;
    buildSizer(50, 25);
    startAndSize();
    h.engine().registerScreen("Other", [](Object& root) { root.createChild("other"); });
    h.engine().loadScreen("Other");
    // The new screen is in place after this frame, and parent and sized must not be used any more.
    h.frames(1);

    // The callback is still in the list though its sizer is gone, so it has to notice that by
    // itself. If it threw, callAll() would log the message and the last check would fail.
    OnResizeListener::callAll();
    EXPECT_EQ(OnResizeListener::onResize.size(), 1u) << "the list is only appended to";
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
} // namespace ks

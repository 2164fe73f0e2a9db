/*
 * Checks a hand with numbered finger objects: showFinger(n) shows the hand with finger n alone, or
 * with no finger when n is 0, negative or 6. Numbers count from 1 but the fingers vector from 0,
 * so finger 4 is fingers[3]. The tests run a frame after building, because a hand visible in the
 * design hides itself when it starts and that has to be over before a finger is asked for.
 */
#include "widgets/UIHand.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ks {
namespace {

class UIHandTest : public ::testing::Test {
protected:
    // A smaller fingerCount gives a hand where a number such as 3 is a real finger but has no
    // object.
    void buildHand(bool visibleInDesign, int fingerCount = 5) {
        h.build([&](Object& root) {
            Object& object = root.createChild("uiHand");
            object.setActive(visibleInDesign);
            hand = &object.addComponent<UIHand>();
            for (int i = 1; i <= fingerCount; ++i) {
                hand->fingers.push_back(&object.createChild("finger" + std::to_string(i)));
            }
        });
    }

    bool handVisible() const { return hand->object().activeSelf(); }
    // The numbers of the fingers shown, from 1.
    std::vector<int> fingersShown() const {
        std::vector<int> shown;
        for (std::size_t i = 0; i < hand->fingers.size(); ++i) {
            if (hand->fingers[i]->activeSelf()) {
                shown.push_back(static_cast<int>(i) + 1);
            }
        }
        return shown;
    }

    test::HeadlessEngine h;
    UIHand* hand = nullptr;
};

TEST_F(UIHandTest, StartHidesTheHand) {
    buildHand(true);
    h.frames(1);
    EXPECT_FALSE(handVisible());
}

// The calls are made in order and the last one decides: {2, 5} leaves only finger 5, and {3, 0}
// leaves none.
struct FingerCase {
    std::vector<int> calls;
    std::vector<int> shown;
};

class UIHandFingers : public UIHandTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(UIHandFingers, ShowsTheHandWithOnlyTheLastFingerAsked) {
    buildHand(true);
    h.frames(1);
    for (int n : GetParam().calls) {
        hand->showFinger(n);
    }
    EXPECT_TRUE(handVisible());
    EXPECT_EQ(fingersShown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Calls, UIHandFingers,
                         ::testing::Values(FingerCase{{1}, {1}}, FingerCase{{5}, {5}},
                                           FingerCase{{2, 5}, {5}}, FingerCase{{3, 0}, {}},
                                           FingerCase{{0}, {}}, FingerCase{{6}, {}},
                                           FingerCase{{-1}, {}}));

TEST_F(UIHandTest, HideHidesTheHandAndHideAllFingersOnlyTheFingers) {
    buildHand(true);
    h.frames(1);
    hand->showFinger(4);
    hand->hideAllFingers();
    EXPECT_TRUE(handVisible());
    EXPECT_TRUE(fingersShown().empty());

    hand->showFinger(4);
    hand->hide();
    EXPECT_FALSE(handVisible());
}

TEST_F(UIHandTest, AHintOnAHandHiddenInTheDesignStaysWhenTheHandStarts) {
    buildHand(false);
    h.frames(2);
    hand->showFinger(3);
    // The hand was inactive until showFinger, so its start falls in these frames and must not hide
    // the finger just shown.
    h.frames(2);
    EXPECT_TRUE(hand->hasStarted());
    EXPECT_TRUE(handVisible());
    EXPECT_EQ(fingersShown(), (std::vector<int>{3}));
}

TEST_F(UIHandTest, AFingerWithoutItsObjectIsReported) {
    buildHand(true, 2);
    h.frames(1);
    // Finger 3 of a hand with two objects throws, unlike 6 in the cases above, which quietly shows
    // no finger.
    EXPECT_THAT([&] { hand->showFinger(3); },
                ::testing::ThrowsMessage<std::out_of_range>(
                    ::testing::StrEq("UIHand has no object for finger 3 (it has 2)")));
}

TEST_F(UIHandTest, AFingerObjectMissingFromTheDesignIsNamed) {
    buildHand(true);
    h.frames(1);
    hand->fingers[3] = nullptr;
    // One matcher serves both calls, since showing finger 4 and hiding all fingers must each name
    // the same empty slot.
    const auto names = ::testing::ThrowsMessage<std::logic_error>(
        ::testing::StrEq("UIHand on 'uiHand': the editor-set field 'fingers[3]' is not set"));
    EXPECT_THAT([&] { hand->showFinger(4); }, names);
    EXPECT_THAT([&] { hand->hideAllFingers(); }, names);
}

} // namespace
} // namespace ks

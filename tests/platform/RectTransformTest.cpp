/*
 * Resolves rectangles against a parent that does not start at the origin, so that a forgotten
 * parent offset shows up.
 */
#include "platform/RectTransform.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(RectTransform, ResolvesAnchorsPivotPositionAndExplicitSize) {
    const Rect parent{100.0f, 50.0f, 1000.0f, 400.0f};
    struct Case {
        const char* what;
        RectTransform rect;
        Rect expected;
    };
    // Anchor (100, 250) moved by -200 in x gives the left edge -100; half the height above 250
    // gives the top, 50.
    RectTransform leftMiddle = RectTransform::at({0.0f, 0.5f}, {2100.0f, 400.0f}, {-200.0f, 0.0f});
    RectTransform stretched = RectTransform::fill();
    // With stretched anchors the size is added to the parent's: 1000 - 20 = 980 wide, inset by 10
    // on each side.
    stretched.sizeDelta = {-20.0f, -40.0f};
    RectTransform centred;
    centred.sizeDelta = {200.0f, 100.0f};
    RectTransform band;
    // The span is a quarter of 1000, so 250 wide, starting at 100 + 250 + 5 = 355.
    band.anchorMin = {0.25f, 0.0f};
    band.anchorMax = {0.5f, 1.0f};
    band.pivot = {0.0f, 0.0f};
    band.sizeDelta = {0.0f, 0.0f};
    band.anchoredPosition = {5.0f, 0.0f};
    const Case cases[] = {
        {"coinciding anchors at the left edge", leftMiddle, {-100.0f, 50.0f, 2100.0f, 400.0f}},
        {"stretched with a negative explicit size", stretched, {110.0f, 70.0f, 980.0f, 360.0f}},
        {"centred default anchors", centred, {500.0f, 200.0f, 200.0f, 100.0f}},
        {"span of anchors with offset", band, {355.0f, 50.0f, 250.0f, 400.0f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.resolve(parent), c.expected) << c.what;
    }
}

} // namespace
} // namespace ks

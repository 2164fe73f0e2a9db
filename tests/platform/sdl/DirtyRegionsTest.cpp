/*
 * Checks how added rectangles are gathered into a few regions to redraw. Overlapping ones grow
 * into their common bounding box, and one rectangle too many turns the whole set into a single
 * box. The regions are compared in order, so the tests fix their order as well as their shapes.
 */
#include "platform/sdl/DirtyRegions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

// "x,y wxh" for each rectangle, so that failures show them.
std::vector<std::string> shapes(const std::vector<SDL_Rect>& rects) {
    std::vector<std::string> out;
    for (const SDL_Rect& r : rects) {
        out.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) +
                      "x" + std::to_string(r.h));
    }
    return out;
}

TEST(DirtyRegions, OverlappingRectanglesMergeAndSeparateOnesStay) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added;
        std::vector<SDL_Rect> regions;
    };
    // In the third-rectangle case, the last one spans x 5 to 35 and so overlaps both earlier ones,
    // which gives one box from 0 to 40.
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 10, 10}}, {{0, 0, 10, 10}, {20, 0, 10, 10}}},
        {"touching edges stay apart",
         {{0, 0, 10, 10}, {10, 0, 10, 10}},
         {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"a merge reaches a third",
         {{0, 0, 10, 10}, {30, 0, 10, 10}, {5, 0, 30, 5}},
         {{0, 0, 40, 10}}},
        {"empty ones add nothing", {{0, 0, 0, 10}, {3, 3, 4, 0}}, {}},
    };
    for (const Case& c : cases) {
        DirtyRegions regions;
        for (const SDL_Rect& rect : c.added) {
            regions.add(rect);
        }
        EXPECT_EQ(shapes(regions.rects()), shapes(c.regions)) << c.what;
    }
}

TEST(DirtyRegions, TooManyRegionsBecomeTheirBoundingBox) {
    DirtyRegions regions;
    for (int i = 0; i < static_cast<int>(DirtyRegions::kMaxRegions); ++i) {
        regions.add({i * 20, 0, 10, 10});
    }
    EXPECT_EQ(regions.rects().size(), DirtyRegions::kMaxRegions);
    regions.add({0, 50, 10, 10});
    // The last rectangle of the row starts at (kMaxRegions - 1) * 20 and is 10 wide, hence this
    // right edge.
    const int right = static_cast<int>(DirtyRegions::kMaxRegions) * 20 - 10;
    EXPECT_EQ(shapes(regions.rects()), shapes({{0, 0, right, 60}}));
    regions.clear();
    EXPECT_TRUE(regions.rects().empty());
}

} // namespace
} // namespace ks

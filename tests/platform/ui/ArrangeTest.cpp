/*
 * Checks the arithmetic that lays pieces out in a box: rows and columns with a gap and an
 * alignment, the total length of pieces with their gaps, and a box shrunk by margins.
 */
#include "platform/ui/Arrange.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ks {

// Lets a failed comparison print its rectangles readably. It stands outside the unnamed namespace
// because GoogleTest finds it by the namespace of Rect.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

TEST(Arrange, RowsAndColumnsLayPiecesGapApartAtTheirAlignment) {
    struct Case {
        const char* what;
        std::vector<float> lengths;
        float gap;
        float align;
        std::vector<float> starts;
    };
    // In a box 100 long from 10.
    const Case cases[] = {
        {"from the start", {20.0f, 30.0f}, 5.0f, 0.0f, {10.0f, 35.0f}},
        {"in the middle", {20.0f, 30.0f}, 10.0f, 0.5f, {30.0f, 60.0f}},
        {"at the end", {20.0f, 30.0f, 10.0f}, 5.0f, 1.0f, {40.0f, 65.0f, 100.0f}},
        {"one piece has no gap", {40.0f}, 25.0f, 0.5f, {40.0f}},
        {"too long: overhangs both sides", {80.0f, 80.0f}, 0.0f, 0.5f, {-20.0f, 60.0f}},
        {"nothing", {}, 5.0f, 0.5f, {}},
    };
    // The align value says what share of the spare room goes before the first piece. For "in the
    // middle", 20 + 10 + 30 = 60 leaves 40 of 100, so the row starts at 10 + 0.5 * 40 = 30 and the
    // second piece at 30 + 20 + 10 = 60.
    for (const Case& c : cases) {
        const std::vector<Rect> row =
            Arrange::row({10.0f, 3.0f, 100.0f, 7.0f}, c.lengths, c.gap, c.align);
        // The same box with its axes swapped, so one list of starts serves both directions.
        const std::vector<Rect> column =
            Arrange::column({3.0f, 10.0f, 7.0f, 100.0f}, c.lengths, c.gap, c.align);
        ASSERT_EQ(row.size(), c.starts.size()) << c.what;
        ASSERT_EQ(column.size(), c.starts.size()) << c.what;
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(row[i], (Rect{c.starts[i], 3.0f, c.lengths[i], 7.0f})) << c.what << " " << i;
            EXPECT_EQ(column[i], (Rect{3.0f, c.starts[i], 7.0f, c.lengths[i]}))
                << c.what << " " << i;
        }
    }
}

TEST(Arrange, SpanCountsTheGapsBetweenPiecesOnly) {
    EXPECT_EQ(Arrange::span({}, 8.0f), 0.0f);
    EXPECT_EQ(Arrange::span({12.0f}, 8.0f), 12.0f);
    // 12 + 3 + 5 and two gaps of 8 make 36.
    EXPECT_EQ(Arrange::span({12.0f, 3.0f, 5.0f}, 8.0f), 36.0f);
}

TEST(Arrange, InsetTakesTheMarginsOffBothSides) {
    const Rect box{10.0f, 20.0f, 100.0f, 50.0f};
    EXPECT_EQ(Arrange::inset(box, 5.0f), (Rect{15.0f, 25.0f, 90.0f, 40.0f}));
    // With two margins the first is for left and right, the second for top and bottom.
    EXPECT_EQ(Arrange::inset(box, 5.0f, 10.0f), (Rect{15.0f, 30.0f, 90.0f, 30.0f}));
    // A negative margin grows the box.
    EXPECT_EQ(Arrange::inset(box, -2.0f, 0.0f), (Rect{8.0f, 20.0f, 104.0f, 50.0f}));
}

} // namespace
} // namespace ks

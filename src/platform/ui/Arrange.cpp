/*
 * Places pieces along one axis of a box: row does so along x and column along y, and each takes
 * the other axis from the box unchanged. Both get their positions from starts, which measures the
 * pieces with span and puts the share `align` of the leftover room before the first one.
 */
#include "platform/ui/Arrange.h"

#include <numeric>

namespace ks {

namespace {

// The starts of pieces laid one after another from `start`, gap apart, at
// `align` of the room `length` leaves them.
std::vector<float> starts(float start, float length, const std::vector<float>& pieces, float gap,
                          float align) {
    std::vector<float> out;
    // From 0 in a length of 100, pieces of 20 and 30 with a gap of 10 span 60; an align of 0.5
    // starts them at 20 and 50.
    float at = start + (length - Arrange::span(pieces, gap)) * align;
    for (const float piece : pieces) {
        out.push_back(at);
        at += piece + gap;
    }
    return out;
}

} // namespace

Rect Arrange::inset(const Rect& box, float margin) {
    return inset(box, margin, margin);
}

Rect Arrange::inset(const Rect& box, float horizontal, float vertical) {
    // Each margin comes off two sides, and nothing stops at zero: a width of 10 with a margin of 6
    // becomes -2.
    return {box.x + horizontal, box.y + vertical, box.width - 2.0f * horizontal,
            box.height - 2.0f * vertical};
}

float Arrange::span(const std::vector<float>& lengths, float gap) {
    // Without this, size() - 1 would wrap around to a huge number of gaps.
    if (lengths.empty()) {
        return 0.0f;
    }
    return std::accumulate(lengths.begin(), lengths.end(), 0.0f) +
           gap * static_cast<float>(lengths.size() - 1);
}

std::vector<Rect> Arrange::row(const Rect& box, const std::vector<float>& widths, float gap,
                               float align) {
    std::vector<Rect> out;
    const std::vector<float> xs = starts(box.x, box.width, widths, gap, align);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        out.push_back({xs[i], box.y, widths[i], box.height});
    }
    return out;
}

std::vector<Rect> Arrange::column(const Rect& box, const std::vector<float>& heights, float gap,
                                  float align) {
    std::vector<Rect> out;
    const std::vector<float> ys = starts(box.y, box.height, heights, gap, align);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        out.push_back({box.x, ys[i], box.width, heights[i]});
    }
    return out;
}

} // namespace ks

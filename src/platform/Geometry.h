/*
 * Plain value types for positions, areas and colours, compared field by field with exact float
 * equality.
 */
#pragma once

namespace ks {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// An axis-aligned rectangle in screen pixels; y grows downwards.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool contains(Vec2 point) const {
        // The right and bottom edges are outside: x 10 with width 5 holds 10 but not 15, so
        // touching rectangles never share a point.
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    Vec2 centre() const { return {x + width / 2.0f, y + height / 2.0f}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace ks

#pragma once

#include "platform/ScreenMetrics.h"

#include <array>
#include <vector>

namespace ks {

class Object;
class UnitLayout;

// The arrangement of the progress screen: a bar with the way back and the
// title; under it the four figures (streak, learned, under way, this week),
// then the four weeks' chart and the pieces' list, side by side on a wide
// screen and one over the other on a tall one.
class ProgressLayout {
public:
    // The screen's objects, set by the screen's builder.
    Object* topBar = nullptr;
    Object* back = nullptr;
    Object* title = nullptr;
    std::array<Object*, 4> figures{};
    Object* chart = nullptr;
    Object* pieces = nullptr;
    // The pieces' rows, in the list's content.
    std::vector<Object*> rows;

    void apply(const ScreenMetrics& screen) const;

private:
    void placeBar(const UnitLayout& u, float k, float barHeight, float inset) const;
    // Returns the figures' height.
    float placeFigures(const UnitLayout& u, float k, float top, float width) const;
    void placeChart(const UnitLayout& u, float k) const;
    void placePieces(const UnitLayout& u, float k) const;
};

} // namespace ks

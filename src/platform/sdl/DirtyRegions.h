#pragma once

#include <SDL_rect.h>

#include <vector>

namespace ks {

// Where a frame must be drawn again. Rectangles that overlap merge into their
// bounding box; past a few regions they all merge into one, since each region
// costs a walk over the frame's objects.
class DirtyRegions {
public:
    static constexpr std::size_t kMaxRegions = 8;

    void clear() { rects_.clear(); }
    // Empty rectangles add nothing.
    void add(const SDL_Rect& rect);
    const std::vector<SDL_Rect>& rects() const { return rects_; }

private:
    std::vector<SDL_Rect> rects_;
};

} // namespace ks

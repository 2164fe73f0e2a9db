/*
 * Keeps the listed rectangles free of overlap: a new one absorbs those it meets, and the scan
 * restarts after each merge.
 */
#include "platform/sdl/DirtyRegions.h"

namespace ks {

void DirtyRegions::add(const SDL_Rect& rect) {
    if (SDL_RectEmpty(&rect)) {
        return;
    }
    SDL_Rect grown = rect;
    // A merged rectangle may reach regions that the first did not.
    for (auto overlap = rects_.begin(); overlap != rects_.end();) {
        if (SDL_HasIntersection(&*overlap, &grown)) {
            SDL_UnionRect(&*overlap, &grown, &grown);
            rects_.erase(overlap);
            overlap = rects_.begin();
        } else {
            ++overlap;
        }
    }
    rects_.push_back(grown);
    // A ninth rectangle collapses the list into one bounding box, which may cover pixels that did
    // not change.
    if (rects_.size() > kMaxRegions) {
        SDL_Rect all = rects_.front();
        for (const SDL_Rect& each : rects_) {
            SDL_UnionRect(&all, &each, &all);
        }
        rects_.assign(1, all);
    }
}

} // namespace ks

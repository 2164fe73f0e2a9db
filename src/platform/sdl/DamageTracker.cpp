/*
 * Works out which pixels differ between two frames by comparing lists of drawn items. A frame runs
 * beginFrame, add for its items in drawing order, findChanges, then endFrame, which records the
 * target that the next comparison relies on.
 */
#include "platform/sdl/DamageTracker.h"

#include "platform/FrameSignature.h"
#include "platform/sdl/SdlTextures.h"

#include <utility>

namespace ks {

void DamageTracker::beginFrame() {
    std::swap(drawn_, lastDrawn_);
    drawn_.clear();
}

// An item with no visible pixels is left out, so one that moves out of its clip counts as gone and
// its old place is drawn again.
void DamageTracker::add(const DrawItem& item, std::size_t index, const SDL_Rect& extent) {
    const std::optional<SDL_Rect> pixelClip =
        item.clip ? std::optional<SDL_Rect>(pixelRect(*item.clip)) : std::nullopt;
    SDL_Rect bounds = extent;
    if (pixelClip) {
        SDL_IntersectRect(&bounds, &*pixelClip, &bounds);
    }
    if (!SDL_RectEmpty(&bounds)) {
        drawn_.push_back({item.id, index, pixelClip, bounds, FrameSignature::look(item)});
    }
}

const DirtyRegions& DamageTracker::findChanges(const SDL_Rect& output, const Color& background) {
    regions_.clear();
    const bool sameTarget = SDL_RectEquals(&output, &lastOutput_) && background == lastBackground_;
    if (everything_ || !sameTarget) {
        regions_.add(output);
        return regions_;
    }
    lastIndex_.clear();
    for (std::size_t i = 0; i < lastDrawn_.size(); ++i) {
        // For a repeated id emplace keeps the first place; the later ones find no match and are
        // drawn again.
        lastIndex_.emplace(lastDrawn_[i].id, i);
    }
    kept_.assign(lastDrawn_.size(), false);
    std::size_t next = 0;
    for (const Drawn& item : drawn_) {
        const auto before = lastIndex_.find(item.id);
        // Matches must move forward through the last list, as overlapping items depend on their
        // order. From A B C to B A C, B matches at 1 and next becomes 2, A at 0 is behind it and
        // is drawn again, and C at 2 still matches.
        if (before != lastIndex_.end() && before->second >= next &&
            lastDrawn_[before->second].look == item.look) {
            kept_[before->second] = true;
            next = before->second + 1;
        } else {
            addRegion(item.bounds, output);
        }
    }
    for (std::size_t i = 0; i < lastDrawn_.size(); ++i) {
        if (!kept_[i]) {
            addRegion(lastDrawn_[i].bounds, output);
        }
    }
    return regions_;
}

void DamageTracker::endFrame(const SDL_Rect& output, const Color& background) {
    everything_ = false;
    lastOutput_ = output;
    lastBackground_ = background;
}

void DamageTracker::addRegion(const SDL_Rect& bounds, const SDL_Rect& output) {
    SDL_Rect inside{0, 0, 0, 0};
    if (SDL_IntersectRect(&bounds, &output, &inside)) {
        regions_.add(inside);
    }
}

} // namespace ks

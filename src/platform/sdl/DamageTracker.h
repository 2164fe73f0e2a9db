#pragma once

#include "platform/DrawList.h"
#include "platform/Geometry.h"
#include "platform/sdl/DirtyRegions.h"

#include <SDL_rect.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ks {

// What each frame's items drew, compared with the last frame's: the regions
// of the target that must be drawn again for it to show the new frame.
class DamageTracker {
public:
    // One item's drawing in a frame.
    struct Drawn {
        const void* id;
        // Where the item is in this frame's list.
        std::size_t index;
        std::optional<SDL_Rect> clip;
        // The pixels it can touch, inside the clip.
        SDL_Rect bounds;
        std::uint64_t look;
    };

    // Starts a frame: what was drawn becomes the last frame's.
    void beginFrame();
    // Adds the list's item at the index, which can touch the pixels of its
    // extent (cut to its clip here).
    void add(const DrawItem& item, std::size_t index, const SDL_Rect& extent);
    // Items that the last frame drew alike, and in the same order among
    // themselves, still show as they did wherever nothing else changed; every
    // other item is drawn again where it was and where it is now. A new
    // target size or background, or an invalidated target, is drawn whole.
    const DirtyRegions& findChanges(const SDL_Rect& output, const Color& background);
    // The frame was drawn into the target of that size and background.
    void endFrame(const SDL_Rect& output, const Color& background);
    // The target's pixels were lost: the next frame is drawn whole.
    void invalidate() { everything_ = true; }

    // This frame's items, in drawing order.
    const std::vector<Drawn>& drawn() const { return drawn_; }
    const DirtyRegions& regions() const { return regions_; }

private:
    void addRegion(const SDL_Rect& bounds, const SDL_Rect& output);

    std::vector<Drawn> drawn_;
    std::vector<Drawn> lastDrawn_;
    std::unordered_map<const void*, std::size_t> lastIndex_;
    std::vector<bool> kept_;
    DirtyRegions regions_;
    bool everything_ = true;
    SDL_Rect lastOutput_{0, 0, 0, 0};
    Color lastBackground_;
};

} // namespace ks

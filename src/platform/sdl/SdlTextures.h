#pragma once

#include "platform/Geometry.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ks {

// What the SDL renderer's parts share: colours and rectangles in SDL's
// terms, and the rule by which their texture caches let go.

// Cached textures unused for this many frames are released.
constexpr std::int64_t kKeepUnusedFrames = 120;

inline Uint8 channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

inline SDL_Color sdlColor(const Color& color) {
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// Whole pixels from the rectangle's edges, so that neighbours share an edge
// without a gap or an overlap.
inline SDL_Rect pixelRect(const Rect& rect) {
    const int left = static_cast<int>(std::lround(rect.x));
    const int top = static_cast<int>(std::lround(rect.y));
    return {left, top, static_cast<int>(std::lround(rect.x + rect.width)) - left,
            static_cast<int>(std::lround(rect.y + rect.height)) - top};
}

// Drops the entries (each with a texture and its last frame of use) that
// have not been used for a while, with their textures.
template <typename Cache> void releaseUnused(Cache& cache, std::int64_t frame) {
    std::erase_if(cache, [frame](auto& item) {
        if (frame - item.second.lastUsed <= kKeepUnusedFrames) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

} // namespace ks

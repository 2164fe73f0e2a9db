/*
 * Turns picture files into textures in two cached steps: source reads a file into a surface, and
 * scaled makes a texture of it for one exact size. A picture drawn at two sizes thus has one
 * surface and two textures. Surfaces stay until destruction, while releaseUnused can drop textures
 * by the frame that picture last recorded for them.
 */
#include "platform/sdl/PictureCache.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/sdl/SdlTextures.h"

#include <SDL_image.h>

namespace ks {

PictureCache::~PictureCache() {
    for (auto& [key, entry] : scaled_) {
        // The renderer must still exist here, since SDL frees a renderer's textures along with it.
        SDL_DestroyTexture(entry.texture);
    }
    for (auto& [path, surface] : sources_) {
        SDL_FreeSurface(surface);
    }
}

SDL_Texture* PictureCache::picture(std::string_view path, const SDL_Rect& size,
                                   std::int64_t frame) {
    const std::string name(path);
    SDL_Surface* picture = source(name);
    if (!picture || SDL_RectEmpty(&size)) {
        return nullptr;
    }
    // A picture that could not be scaled is not tried again every frame.
    const auto [entry, added] = scaled_.try_emplace({name, size.w, size.h});
    if (added) {
        entry->second.texture = scaled(picture, size.w, size.h);
    }
    // Failed entries are stamped too, so they last as long as the picture is asked for.
    entry->second.lastUsed = frame;
    return entry->second.texture;
}

void PictureCache::releaseUnused(std::int64_t frame) {
    // The qualified name reaches the free function, which this member's name would hide.
    ks::releaseUnused(scaled_, frame);
}

SDL_Surface* PictureCache::source(const std::string& name) {
    if (auto found = sources_.find(name); found != sources_.end()) {
        return found->second;
    }
    const std::string path = Files::join(assets_, name);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* converted =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (converted) {
        // Scaling copies the pixels, alpha and all.
        SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
    } else {
        Log::error("cannot load picture '", path, "': ", IMG_GetError());
    }
    // A null is stored for an unreadable file, so that it is read and reported only once.
    sources_.emplace(name, converted);
    return converted;
}

SDL_Texture* PictureCache::scaled(SDL_Surface* source, int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = nullptr;
    if (surface && SDL_BlitScaled(source, nullptr, surface, nullptr) == 0) {
        texture = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    // The texture has its own copy of the pixels, so the surface can go.
    SDL_FreeSurface(surface);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else {
        Log::error("cannot scale a picture to ", width, "x", height, ": ", SDL_GetError());
    }
    return texture;
}

} // namespace ks

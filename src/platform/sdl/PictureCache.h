#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace ks {

// Pictures read from the assets folder once, and textures of them scaled to
// each size they are drawn at; a picture that cannot be read is reported
// once and then left out.
class PictureCache {
public:
    PictureCache(SDL_Renderer* renderer, std::string assetsDirectory)
        : renderer_(renderer), assets_(std::move(assetsDirectory)) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture scaled to the size it is drawn at; null when it cannot be
    // read. A texture drawn at its own size is cut by a clip pixel for pixel,
    // where a stretched one would be sampled differently.
    SDL_Texture* picture(std::string_view path, const SDL_Rect& size, std::int64_t frame);
    // Lets go of the scaled textures unused for a while.
    void releaseUnused(std::int64_t frame);

private:
    struct ScaledPicture {
        SDL_Texture* texture = nullptr;
        std::int64_t lastUsed = 0;
    };
    SDL_Surface* source(const std::string& name);
    SDL_Texture* scaled(SDL_Surface* source, int width, int height);

    SDL_Renderer* renderer_;
    std::string assets_;
    std::unordered_map<std::string, SDL_Surface*> sources_;             // null when unreadable
    std::map<std::tuple<std::string, int, int>, ScaledPicture> scaled_; // by name and size
};

} // namespace ks

#pragma once

#include "platform/DrawList.h"
#include "platform/sdl/FontShelf.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ks {

// Where a text's texture goes on the target, and which part of it shows.
struct TextPlacement {
    SDL_Texture* texture;
    SDL_Rect source;
    SDL_Rect target;
};

// A texture of each text item's glyphs, in the shelf's fonts, kept by the item's id until what it
// shows changes: a frame whose labels have not changed renders no glyphs.
class TextCache {
public:
    // Fonts ("fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf") are read
    // from the assets directory.
    TextCache(SDL_Renderer* renderer, std::string assetsDirectory);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Where a text item's texture goes; none when it draws nothing.
    std::optional<TextPlacement> place(const DrawItem& label, std::int64_t frame);
    // Lets go of the textures of texts unused for a while.
    void releaseUnused(std::int64_t frame);
    // How many times glyphs were rendered into a new texture so far.
    std::int64_t renderCount() const { return renders_; }

private:
    // What a text texture was rendered from; a change of any part renders anew.
    struct Key {
        std::string shown;
        int size = 0;
        bool bold = false;
        int wrapWidth = 0;
        // The width a line is cut to with "…", and the lines the cut fills;
        // 0 for no cut.
        int cutWidth = 0;
        int cutLines = 0;
        HorizontalAlign align = HorizontalAlign::Left;
        SDL_Color color{};
        // Compares in place, so that an unchanged label costs no allocation.
        bool matches(std::string_view otherShown, int otherSize, bool otherBold, int otherWrap,
                     int otherCut, int otherCutLines, HorizontalAlign otherAlign,
                     SDL_Color other) const;
    };
    struct Texture {
        Key key;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::int64_t lastUsed = 0;
    };

    const Texture* texture(const DrawItem& label, TTF_Font* face, int size, int wrapWidth,
                           int lines, std::int64_t frame);

    SDL_Renderer* renderer_;
    FontShelf fonts_;
    // Keyed by the item's id; the key's contents decide whether the texture still fits.
    std::unordered_map<const void*, Texture> texts_;
    std::int64_t renders_ = 0;
};

} // namespace ks

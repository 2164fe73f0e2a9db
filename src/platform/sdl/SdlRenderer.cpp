#include "platform/sdl/SdlRenderer.h"

#include "platform/DrawList.h"
#include "platform/Files.h"
#include "platform/FrameSignature.h"
#include "platform/Log.h"
#include "platform/sdl/DirtyRegions.h"
#include "platform/sdl/FontFallback.h"
#include "platform/sdl/FontFallback.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ks {

namespace {

// Cached textures unused for this many frames are released.
constexpr std::int64_t kKeepUnusedFrames = 120;

Uint8 channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color sdlColor(const Color& color) {
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// Whole pixels from the rectangle's edges, so that neighbours share an edge
// without a gap or an overlap.
SDL_Rect pixelRect(const Rect& rect) {
    const int left = static_cast<int>(std::lround(rect.x));
    const int top = static_cast<int>(std::lround(rect.y));
    return {left, top, static_cast<int>(std::lround(rect.x + rect.width)) - left,
            static_cast<int>(std::lround(rect.y + rect.height)) - top};
}

// The first lines of a text. Every line is at least one line on screen, so
// this keeps all that a rectangle can show and bounds the texture's size.
std::string_view firstLines(std::string_view text, int lines) {
    std::size_t end = 0;
    for (int i = 0; i < lines; ++i) {
        end = text.find('\n', end);
        if (end == std::string_view::npos) {
            return text;
        }
        ++end;
    }
    return text.substr(0, end - 1);
}

int wrappedAlign(HorizontalAlign align) {
    switch (align) {
    case HorizontalAlign::Left:
        return TTF_WRAPPED_ALIGN_LEFT;
    case HorizontalAlign::Center:
        return TTF_WRAPPED_ALIGN_CENTER;
    case HorizontalAlign::Right:
        return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

// Where a box of the given extent starts inside a span: 0 start, 0.5 middle, 1 end.
float alignedStart(float start, float span, float extent, float fraction) {
    return start + (span - extent) * fraction;
}

float horizontalFraction(HorizontalAlign align) {
    return align == HorizontalAlign::Left ? 0.0f : align == HorizontalAlign::Center ? 0.5f : 1.0f;
}

float verticalFraction(VerticalAlign align) {
    return align == VerticalAlign::Top ? 0.0f : align == VerticalAlign::Middle ? 0.5f : 1.0f;
}

// Lines wrapped by the font are aligned within the wrap width; a text that
// fits on one line is rendered alone, so that its texture is no wider than
// its glyphs (less to blend, and a highlight hugs the text).
int textWidth(TTF_Font* face, const std::string& text) {
    int width = 0;
    return TTF_SizeUTF8(face, text.c_str(), &width, nullptr) == 0 ? width : 0;
}

// The text as it fits the width on one line: whole when it fits, else the
// longest start of it (whole characters, no trailing spaces) followed by "…".
std::string cutToWidth(TTF_Font* face, std::string_view text, int width) {
    std::string whole(text);
    if (textWidth(face, whole) <= width) {
        return whole;
    }
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // A UTF-8 continuation byte never starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ends.push_back(i);
        }
    }
    auto cut = [&](std::size_t end) {
        std::string start(text.substr(0, end));
        start.erase(start.find_last_not_of(' ') + 1);
        return start + "\u2026";
    };
    // The widths grow with the length: the longest start that fits, by halving.
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (textWidth(face, cut(ends[middle - 1])) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low == 0 ? std::string("\u2026") : cut(ends[low - 1]);
}

SDL_Surface* renderGlyphs(TTF_Font* face, const std::string& text, SDL_Color color, int wrapWidth,
                          HorizontalAlign align) {
    int width = 0;
    const bool oneLine =
        text.find('\n') == std::string::npos &&
        (wrapWidth == 0 ||
         (TTF_SizeUTF8(face, text.c_str(), &width, nullptr) == 0 && width <= wrapWidth));
    if (oneLine) {
        return TTF_RenderUTF8_Blended(face, text.c_str(), color);
    }
    TTF_SetFontWrappedAlign(face, wrappedAlign(align));
    return TTF_RenderUTF8_Blended_Wrapped(face, text.c_str(), color,
                                          static_cast<Uint32>(wrapWidth));
}

struct Font {
    int size;
    bool bold;
    TTF_Font* font; // null when the file could not be opened
};

// What a text texture was rendered from; a change of any part renders anew.
struct TextKey {
    std::string shown;
    int size = 0;
    bool bold = false;
    int wrapWidth = 0;
    // The width a line is cut to with "…"; 0 for no cut.
    int cutWidth = 0;
    HorizontalAlign align = HorizontalAlign::Left;
    SDL_Color color{};
    // Compares in place, so that an unchanged label costs no allocation.
    bool matches(std::string_view otherShown, int otherSize, bool otherBold, int otherWrap,
                 int otherCut, HorizontalAlign otherAlign, SDL_Color other) const {
        return size == otherSize && bold == otherBold && wrapWidth == otherWrap &&
               cutWidth == otherCut && align == otherAlign && color.r == other.r &&
               color.g == other.g && color.b == other.b && color.a == other.a &&
               shown == otherShown;
    }
};

// A one-pixel texture of an opaque colour, stretched to fill rectangles.
struct SolidTexture {
    SDL_Texture* texture = nullptr;
    std::int64_t lastUsed = 0;
};

struct ScaledPicture {
    SDL_Texture* texture = nullptr;
    std::int64_t lastUsed = 0;
};

struct TextTexture {
    TextKey key;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    std::int64_t lastUsed = 0;
};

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

struct TextPlacement {
    SDL_Texture* texture;
    SDL_Rect source;
    SDL_Rect target;
};

} // namespace

struct SdlRenderer::State {
    SDL_Renderer* renderer;
    std::string assets;
    bool ttfReady = false;
    std::vector<Font> fonts;
    // Closed before TTF_Quit, with the other fonts.
    std::unique_ptr<FontFallback> fallback = std::make_unique<FontFallback>();
    std::unordered_map<std::string, SDL_Surface*> pictureSources; // null when unreadable
    std::map<std::tuple<std::string, int, int>, ScaledPicture> scaledPictures; // by name and size
    // Keyed by the item's id; the key's contents decide whether the texture still fits.
    std::unordered_map<const void*, TextTexture> texts;
    std::unordered_map<Uint32, SolidTexture> solids; // by 0xRRGGBBAA
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Rect activeClip{0, 0, 0, 0};
    // What the items drew in this frame and in the last, in drawing order.
    std::vector<Drawn> drawn;
    std::vector<Drawn> lastDrawn;
    std::unordered_map<const void*, std::size_t> lastIndex;
    std::vector<bool> kept;
    DirtyRegions regions;
    bool everything = true;
    SDL_Rect lastOutput{0, 0, 0, 0};
    Color lastBackground;
    std::int64_t frame = 0;
    std::int64_t textRenders = 0;

    State(SDL_Renderer* sdlRenderer, std::string assetsDirectory)
        : renderer(sdlRenderer), assets(std::move(assetsDirectory)) {
        ttfReady = TTF_Init() == 0;
        if (!ttfReady) {
            Log::error("text output is not available: ", TTF_GetError());
        }
    }

    ~State() {
        for (auto& [label, entry] : texts) {
            SDL_DestroyTexture(entry.texture);
        }
        for (auto& [color, entry] : solids) {
            SDL_DestroyTexture(entry.texture);
        }
        for (auto& [key, entry] : scaledPictures) {
            SDL_DestroyTexture(entry.texture);
        }
        for (auto& [path, surface] : pictureSources) {
            SDL_FreeSurface(surface);
        }
        for (const Font& font : fonts) {
            TTF_CloseFont(font.font);
        }
        fallback.reset();
        if (ttfReady) {
            TTF_Quit();
        }
    }

    // Lists the pixels that each item can touch, inside its clip.
    void collect(const DrawList& list) {
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const DrawItem& item = list.items[i];
            const std::optional<SDL_Rect> pixelClip =
                item.clip ? std::optional<SDL_Rect>(pixelRect(*item.clip)) : std::nullopt;
            SDL_Rect bounds = extent(item);
            if (pixelClip) {
                SDL_IntersectRect(&bounds, &*pixelClip, &bounds);
            }
            if (!SDL_RectEmpty(&bounds)) {
                drawn.push_back({item.id, i, pixelClip, bounds, FrameSignature::look(item)});
            }
        }
    }

    // The pixels that an item can touch; a pixel more around shapes, where
    // the edge of a triangle may fall.
    SDL_Rect extent(const DrawItem& item) {
        if (item.kind == DrawItem::Kind::Text) {
            const auto placed = placeText(item);
            return placed ? placed->target : SDL_Rect{0, 0, 0, 0};
        }
        if (!item.draws() || item.color.a <= 0.0f) {
            return {0, 0, 0, 0};
        }
        const SDL_Rect inside = pixelRect(item.rect);
        return {inside.x - 1, inside.y - 1, inside.w + 2, inside.h + 2};
    }

    // Items that the last frame drew alike, and in the same order among
    // themselves, still show as they did wherever nothing else changed; every
    // other item is drawn again where it was and where it is now.
    void findChanges(const SDL_Rect& output, const Color& background) {
        regions.clear();
        const bool sameTarget =
            SDL_RectEquals(&output, &lastOutput) && background == lastBackground;
        if (everything || !sameTarget) {
            regions.add(output);
            return;
        }
        lastIndex.clear();
        for (std::size_t i = 0; i < lastDrawn.size(); ++i) {
            lastIndex.emplace(lastDrawn[i].id, i);
        }
        kept.assign(lastDrawn.size(), false);
        std::size_t next = 0;
        for (const Drawn& item : drawn) {
            const auto before = lastIndex.find(item.id);
            if (before != lastIndex.end() && before->second >= next &&
                lastDrawn[before->second].look == item.look) {
                kept[before->second] = true;
                next = before->second + 1;
            } else {
                addRegion(item.bounds, output);
            }
        }
        for (std::size_t i = 0; i < lastDrawn.size(); ++i) {
            if (!kept[i]) {
                addRegion(lastDrawn[i].bounds, output);
            }
        }
    }

    void addRegion(const SDL_Rect& bounds, const SDL_Rect& output) {
        SDL_Rect inside{0, 0, 0, 0};
        if (SDL_IntersectRect(&bounds, &output, &inside)) {
            regions.add(inside);
        }
    }

    // Each region is cleared and every item that reaches into it drawn
    // again, cut to the region: drawing is the same pixel by pixel whatever
    // the clip, so the region ends up as a whole frame would draw it.
    void drawRegions(const DrawList& list, const Color& background) {
        const SDL_Color clear = sdlColor(background);
        for (const SDL_Rect& region : regions.rects()) {
            useClip(region);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
            SDL_RenderFillRect(renderer, &region);
            for (const Drawn& item : drawn) {
                SDL_Rect cut = region;
                if (SDL_HasIntersection(&item.bounds, &region) &&
                    (!item.clip || SDL_IntersectRect(&*item.clip, &region, &cut))) {
                    useClip(cut);
                    draw(list.items[item.index]);
                }
            }
        }
    }

    void useClip(const SDL_Rect& clip) {
        if (!SDL_RectEquals(&clip, &activeClip)) {
            SDL_RenderSetClipRect(renderer, &clip);
            activeClip = clip;
        }
    }

    void draw(const DrawItem& item) {
        switch (item.kind) {
        case DrawItem::Kind::HitArea:
            break;
        case DrawItem::Kind::Fill:
        case DrawItem::Kind::RoundedFill:
        case DrawItem::Kind::Picture:
            drawShape(item);
            break;
        case DrawItem::Kind::Text:
            drawText(item);
            break;
        }
    }

    // A picture that cannot be read leaves its colour.
    void drawShape(const DrawItem& item) {
        if (item.color.a <= 0.0f) {
            return;
        }
        const Rect& rect = item.rect;
        const SDL_Rect target = pixelRect(rect);
        SDL_Texture* texture =
            item.kind == DrawItem::Kind::Picture ? picture(item.picture, target) : nullptr;
        const SDL_Color color = sdlColor(item.color);
        const float radius = std::min({item.cornerRadius, rect.width / 2, rect.height / 2});
        if (radius >= 0.5f && texture) {
            mapRounded(rect, radius, color, texture);
            return;
        }
        if (radius >= 0.5f) {
            fillRounded(rect, radius, color);
            return;
        }
        if (texture) {
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopy(renderer, texture, nullptr, &target);
        } else {
            fill(target, color);
        }
    }

    // The software renderer blends pixel by pixel, several times slower than
    // it copies: opaque colours are drawn without blending.
    void useColor(const SDL_Color& color) {
        SDL_SetRenderDrawBlendMode(renderer,
                                   color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    }

    // The software renderer fills a rectangle with a large cost per row
    // (unless it spans whole rows); stretching a one-pixel texture costs by the
    // pixel, so opaque rectangles narrower than the target are drawn that way,
    // several times faster for keys and buttons. The rectangle is cut to the
    // clip first: a stretched texture that the clip cuts is sampled from a
    // shifted, possibly empty, part of it.
    void fill(const SDL_Rect& target, const SDL_Color& color) {
        SDL_Rect cut{0, 0, 0, 0};
        if (!SDL_IntersectRect(&target, &activeClip, &cut)) {
            return;
        }
        int targetWidth = 0;
        SDL_GetRendererOutputSize(renderer, &targetWidth, nullptr);
        SDL_Texture* texture = color.a == 255 && cut.w < targetWidth ? solid(color) : nullptr;
        if (texture) {
            SDL_RenderCopy(renderer, texture, nullptr, &cut);
            return;
        }
        useColor(color);
        SDL_RenderFillRect(renderer, &cut);
    }

    SDL_Texture* solid(const SDL_Color& color) {
        const Uint32 key = static_cast<Uint32>(color.r) << 24 | static_cast<Uint32>(color.g) << 16 |
                           static_cast<Uint32>(color.b) << 8 | color.a;
        SolidTexture& entry = solids[key];
        entry.lastUsed = frame;
        if (!entry.texture) {
            entry.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, 1, 1);
            const Uint32 pixel = 0xff000000u | key >> 8;
            if (entry.texture && SDL_UpdateTexture(entry.texture, nullptr, &pixel, 4) == 0) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeNearest);
            }
        }
        return entry.texture;
    }

    // Row by row: the software renderer tests every pixel of a triangle's
    // bounding box, so a fan of triangles costs several times the pixels it
    // covers; spans cost what they cover. The edges lie where the triangles
    // had them (the software renderer cuts their corners to whole pixels), and
    // a pixel is inside when its centre is, so rows of equal extent merge into
    // one rectangle.
    void fillRounded(const Rect& rect, float radius, const SDL_Color& color) {
        const int left = static_cast<int>(rect.x);
        const int right = static_cast<int>(rect.x + rect.width);
        const int top = static_cast<int>(rect.y);
        const int bottom = static_cast<int>(rect.y + rect.height);
        SDL_Rect band{0, top, 0, 0};
        for (int row = top; row < bottom; ++row) {
            const float centre = static_cast<float>(row) + 0.5f;
            const float depth = std::max({0.0f, top + radius - centre, centre - (bottom - radius)});
            const int inset = static_cast<int>(
                std::lround(radius - std::sqrt(std::max(0.0f, radius * radius - depth * depth))));
            if (left + inset != band.x || right - left - 2 * inset != band.w) {
                fillRows(band, color);
                band = {left + inset, row, right - left - 2 * inset, 0};
            }
            ++band.h;
        }
        fillRows(band, color);
    }

    void fillRows(const SDL_Rect& band, const SDL_Color& color) {
        if (band.w > 0 && band.h > 0) {
            fill(band, color);
        }
    }

    // A fan of triangles around the centre: the outline runs along a quarter
    // circle at each corner, and the picture is mapped over the rectangle.
    void mapRounded(const Rect& rect, float radius, const SDL_Color& color, SDL_Texture* texture) {
        const int segments = std::clamp(static_cast<int>(radius / 2.0f), 2, 16);
        const Vec2 centres[4] = {{rect.x + radius, rect.y + radius},
                                 {rect.x + rect.width - radius, rect.y + radius},
                                 {rect.x + rect.width - radius, rect.y + rect.height - radius},
                                 {rect.x + radius, rect.y + rect.height - radius}};
        vertices.clear();
        indices.clear();
        // The outline's points may land a rounding error outside the
        // rectangle; SDL refuses the whole geometry for a texture coordinate
        // outside 0..1, so they are kept inside.
        auto vertex = [&](float x, float y) {
            vertices.push_back({{x, y},
                                color,
                                {std::clamp((x - rect.x) / rect.width, 0.0f, 1.0f),
                                 std::clamp((y - rect.y) / rect.height, 0.0f, 1.0f)}});
        };
        const Vec2 middle = rect.centre();
        vertex(middle.x, middle.y);
        for (int corner = 0; corner < 4; ++corner) {
            // Corners in clockwise order on screen, starting at the top-left.
            const float start = std::numbers::pi_v<float> * (1.0f + 0.5f * corner);
            for (int step = 0; step <= segments; ++step) {
                const float angle = start + std::numbers::pi_v<float> * 0.5f * step / segments;
                vertex(centres[corner].x + radius * std::cos(angle),
                       centres[corner].y + radius * std::sin(angle));
            }
        }
        const int outline = static_cast<int>(vertices.size()) - 1;
        for (int i = 1; i <= outline; ++i) {
            indices.insert(indices.end(), {0, i, i % outline + 1});
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }

    // The picture scaled to the size it is drawn at; null when it cannot be
    // read. A texture drawn at its own size is cut by a clip pixel for pixel,
    // where a stretched one would be sampled differently.
    SDL_Texture* picture(std::string_view path, const SDL_Rect& size) {
        const std::string name(path);
        SDL_Surface* source = pictureSource(name);
        if (!source || SDL_RectEmpty(&size)) {
            return nullptr;
        }
        // A picture that could not be scaled is not tried again every frame.
        const auto [entry, added] = scaledPictures.try_emplace({name, size.w, size.h});
        if (added) {
            entry->second.texture = scaled(source, size.w, size.h);
        }
        entry->second.lastUsed = frame;
        return entry->second.texture;
    }

    SDL_Surface* pictureSource(const std::string& name) {
        if (auto found = pictureSources.find(name); found != pictureSources.end()) {
            return found->second;
        }
        const std::string path = Files::join(assets, name);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* source =
            loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(loaded);
        if (source) {
            // Scaling copies the pixels, alpha and all.
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        } else {
            Log::error("cannot load picture '", path, "': ", IMG_GetError());
        }
        pictureSources.emplace(name, source);
        return source;
    }

    SDL_Texture* scaled(SDL_Surface* source, int width, int height) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* texture = nullptr;
        if (surface && SDL_BlitScaled(source, nullptr, surface, nullptr) == 0) {
            texture = SDL_CreateTextureFromSurface(renderer, surface);
        }
        SDL_FreeSurface(surface);
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        } else {
            Log::error("cannot scale a picture to ", width, "x", height, ": ", SDL_GetError());
        }
        return texture;
    }

    TTF_Font* font(int size, bool bold) {
        for (const Font& known : fonts) {
            if (known.size == size && known.bold == bold) {
                return known.font;
            }
        }
        const std::string path =
            Files::join(assets, bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf");
        TTF_Font* opened = ttfReady ? TTF_OpenFont(path.c_str(), size) : nullptr;
        if (ttfReady && !opened) {
            Log::error("cannot open font '", path, "': ", TTF_GetError());
        }
        fonts.push_back({size, bold, opened});
        return opened;
    }

    // Where a text's texture goes; none when it draws nothing.
    std::optional<TextPlacement> placeText(const DrawItem& label) {
        if (label.text.empty()) {
            return std::nullopt;
        }
        const Rect& rect = label.rect;
        const int size = std::max(1, static_cast<int>(std::lround(label.fontSize)));
        TTF_Font* face = font(size, label.bold);
        if (!face) {
            return std::nullopt;
        }
        face = fallback->faceFor(face, label.text, size, label.bold);
        const int lineSkip = std::max(1, TTF_FontLineSkip(face));
        const int lines =
            label.ellipsis ? 1 : std::max(1, static_cast<int>(rect.height) / lineSkip);
        const int wrapWidth =
            label.wrap && !label.ellipsis ? std::max(1, static_cast<int>(rect.width)) : 0;
        const TextTexture* entry = textTexture(label, face, size, wrapWidth, lines);
        if (!entry || !entry->texture) {
            return std::nullopt;
        }
        // Lines below the rectangle are cut off; one line always shows.
        const int shownLines = std::min(lines, (entry->height - entry->lineHeight) / lineSkip + 1);
        const int height = std::min(entry->height, (shownLines - 1) * lineSkip + entry->lineHeight);
        const SDL_Rect target{
            static_cast<int>(std::lround(alignedStart(rect.x, rect.width, entry->width,
                                                      horizontalFraction(label.horizontalAlign)))),
            static_cast<int>(std::lround(
                alignedStart(rect.y, rect.height, height, verticalFraction(label.verticalAlign)))),
            entry->width, height};
        return TextPlacement{entry->texture, {0, 0, entry->width, height}, target};
    }

    void drawText(const DrawItem& label) {
        const auto placed = placeText(label);
        if (!placed) {
            return;
        }
        if (label.highlight.a > 0.0f) {
            fill(placed->target, sdlColor(label.highlight));
        }
        SDL_RenderCopy(renderer, placed->texture, &placed->source, &placed->target);
    }

    const TextTexture* textTexture(const DrawItem& label, TTF_Font* face, int size, int wrapWidth,
                                   int lines) {
        TextTexture& entry = texts[label.id];
        entry.lastUsed = frame;
        // Glyphs are rendered in their colour: tinting a texture when it is
        // drawn takes the software renderer's slow path, eight times slower.
        const std::string_view shown = firstLines(label.text, lines);
        const SDL_Color color = sdlColor(label.color);
        const int cutWidth = label.ellipsis ? std::max(1, static_cast<int>(label.rect.width)) : 0;
        if (entry.key.matches(shown, size, label.bold, wrapWidth, cutWidth, label.horizontalAlign,
                              color)) {
            // A text that failed to render is not tried again every frame.
            return entry.texture ? &entry : nullptr;
        }
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
        entry.key = {std::string(shown),    size, label.bold, wrapWidth, cutWidth,
                     label.horizontalAlign, color};
        const std::string drawn =
            cutWidth > 0 ? cutToWidth(face, shown, cutWidth) : entry.key.shown;
        SDL_Surface* surface =
            renderGlyphs(face, drawn, entry.key.color, wrapWidth, label.horizontalAlign);
        ++textRenders;
        if (!surface) {
            Log::error("cannot render text '", entry.key.shown, "': ", TTF_GetError());
            return nullptr;
        }
        entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
        entry.width = surface->w;
        entry.height = surface->h;
        entry.lineHeight = std::min(surface->h, TTF_FontHeight(face));
        SDL_FreeSurface(surface);
        if (entry.texture) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
        return &entry;
    }

    template <typename Cache> void releaseUnused(Cache& cache) {
        std::erase_if(cache, [this](auto& item) {
            if (frame - item.second.lastUsed <= kKeepUnusedFrames) {
                return false;
            }
            SDL_DestroyTexture(item.second.texture);
            return true;
        });
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string assetsDirectory)
    : state_(std::make_unique<State>(renderer, std::move(assetsDirectory))) {}

SdlRenderer::~SdlRenderer() = default;

std::int64_t SdlRenderer::textRenderCount() const {
    return state_->textRenders;
}

void SdlRenderer::render(const DrawList& list) {
    invalidate();
    renderChanges(list);
}

const std::vector<SDL_Rect>& SdlRenderer::renderChanges(const DrawList& list) {
    State& state = *state_;
    ++state.frame;
    SDL_Rect output{0, 0, 0, 0};
    SDL_GetRendererOutputSize(state.renderer, &output.w, &output.h);
    std::swap(state.drawn, state.lastDrawn);
    state.drawn.clear();
    state.collect(list);
    state.findChanges(output, background);
    // Whatever clip the renderer was left with is set anew.
    state.activeClip = {0, 0, 0, 0};
    state.drawRegions(list, background);
    state.everything = false;
    state.lastOutput = output;
    state.lastBackground = background;
    state.releaseUnused(state.texts);
    state.releaseUnused(state.solids);
    state.releaseUnused(state.scaledPictures);
    return state.regions.rects();
}

void SdlRenderer::invalidate() {
    state_->everything = true;
}

} // namespace ks

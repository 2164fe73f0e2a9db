#include "platform/sdl/SdlRenderer.h"

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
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

// Lists scroll vertically, so what they cut off lies above or below them.
// Edges count as inside, so that an empty rectangle at a row still draws its text.
bool verticallyWithin(const Rect& rect, const Rect& clip) {
    return rect.y <= clip.y + clip.height && clip.y <= rect.y + rect.height;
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
    HorizontalAlign align = HorizontalAlign::Left;
    SDL_Color color{};
    // Compares in place, so that an unchanged label costs no allocation.
    bool matches(std::string_view otherShown, int otherSize, bool otherBold, int otherWrap,
                 HorizontalAlign otherAlign, SDL_Color other) const {
        return size == otherSize && bold == otherBold && wrapWidth == otherWrap &&
               align == otherAlign && color.r == other.r && color.g == other.g &&
               color.b == other.b && color.a == other.a && shown == otherShown;
    }
};

// A one-pixel texture of an opaque colour, stretched to fill rectangles.
struct SolidTexture {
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

} // namespace

struct SdlRenderer::State {
    SDL_Renderer* renderer;
    std::string assets;
    bool ttfReady = false;
    std::vector<Font> fonts;
    std::unordered_map<std::string, SDL_Texture*> pictures; // null when unreadable
    // Keyed by the label; the key's contents decide whether the texture still fits.
    std::unordered_map<const Text*, TextTexture> texts;
    std::unordered_map<Uint32, SolidTexture> solids; // by 0xRRGGBBAA
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::optional<SDL_Rect> activeClip;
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
        for (auto& [path, texture] : pictures) {
            SDL_DestroyTexture(texture);
        }
        for (const Font& font : fonts) {
            TTF_CloseFont(font.font);
        }
        if (ttfReady) {
            TTF_Quit();
        }
    }

    void drawTree(Object& object, const Rect& parentRect, const std::optional<Rect>& clip) {
        if (!object.activeSelf()) {
            return;
        }
        if (auto* list = object.getComponent<ScrollList>()) {
            list->layoutContent();
        }
        const Rect rect = object.rect.resolve(parentRect);
        if (!clip || verticallyWithin(rect, *clip)) {
            setClip(clip);
            drawComponents(object, rect);
        }
        const std::optional<Rect> inner = Layout::childClip(object, rect, clip);
        for (const auto& child : object.children()) {
            drawTree(*child, rect, inner);
        }
    }

    void setClip(const std::optional<Rect>& clip) {
        const std::optional<SDL_Rect> wanted =
            clip ? std::optional<SDL_Rect>(pixelRect(*clip)) : std::nullopt;
        const bool same = wanted.has_value() == activeClip.has_value() &&
                          (!wanted || SDL_RectEquals(&*wanted, &*activeClip));
        if (!same) {
            SDL_RenderSetClipRect(renderer, wanted ? &*wanted : nullptr);
            activeClip = wanted;
        }
    }

    void drawComponents(const Object& object, const Rect& rect) {
        for (const auto& component : object.components()) {
            if (component->isRemoved()) {
                continue;
            }
            if (const auto* image = dynamic_cast<const Image*>(component.get())) {
                drawImage(*image, rect);
            } else if (const auto* label = dynamic_cast<const Text*>(component.get())) {
                drawText(*label, rect);
            }
        }
    }

    void drawImage(const Image& image, const Rect& rect) {
        if (image.color.a <= 0.0f) {
            return;
        }
        SDL_Texture* texture = image.picture.empty() ? nullptr : picture(image.picture);
        const SDL_Color color = sdlColor(image.color);
        const float radius = std::min({image.cornerRadius, rect.width / 2, rect.height / 2});
        if (radius >= 0.5f) {
            fillRounded(rect, radius, color, texture);
            return;
        }
        const SDL_Rect target = pixelRect(rect);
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
    // several times faster for keys and buttons.
    void fill(const SDL_Rect& target, const SDL_Color& color) {
        int targetWidth = 0;
        SDL_GetRendererOutputSize(renderer, &targetWidth, nullptr);
        SDL_Texture* texture = color.a == 255 && target.w < targetWidth ? solid(color) : nullptr;
        if (texture) {
            SDL_RenderCopy(renderer, texture, nullptr, &target);
            return;
        }
        useColor(color);
        SDL_RenderFillRect(renderer, &target);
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

    // A fan of triangles around the centre: the outline runs along a quarter
    // circle at each corner. The picture, if any, is mapped over the rectangle.
    void fillRounded(const Rect& rect, float radius, const SDL_Color& color, SDL_Texture* texture) {
        const int segments = std::clamp(static_cast<int>(radius / 2.0f), 2, 16);
        const Vec2 centres[4] = {{rect.x + radius, rect.y + radius},
                                 {rect.x + rect.width - radius, rect.y + radius},
                                 {rect.x + rect.width - radius, rect.y + rect.height - radius},
                                 {rect.x + radius, rect.y + rect.height - radius}};
        vertices.clear();
        indices.clear();
        auto vertex = [&](float x, float y) {
            vertices.push_back(
                {{x, y}, color, {(x - rect.x) / rect.width, (y - rect.y) / rect.height}});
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
        if (!texture) {
            useColor(color);
        }
        const int outline = static_cast<int>(vertices.size()) - 1;
        for (int i = 1; i <= outline; ++i) {
            indices.insert(indices.end(), {0, i, i % outline + 1});
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }

    SDL_Texture* picture(const std::string& name) {
        if (auto found = pictures.find(name); found != pictures.end()) {
            return found->second;
        }
        const std::string path = Files::join(assets, name);
        SDL_Texture* texture = IMG_LoadTexture(renderer, path.c_str());
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        } else {
            Log::error("cannot load picture '", path, "': ", IMG_GetError());
        }
        pictures.emplace(name, texture);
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

    void drawText(const Text& label, const Rect& rect) {
        if (label.text.empty()) {
            return;
        }
        const int size = std::max(1, static_cast<int>(std::lround(label.fontSize)));
        TTF_Font* face = font(size, label.bold);
        if (!face) {
            return;
        }
        const int lineSkip = std::max(1, TTF_FontLineSkip(face));
        const int lines = std::max(1, static_cast<int>(rect.height) / lineSkip);
        const int wrapWidth = label.wrap ? std::max(1, static_cast<int>(rect.width)) : 0;
        const TextTexture* entry = textTexture(label, face, size, wrapWidth, lines);
        if (!entry || !entry->texture) {
            return;
        }
        // Lines below the rectangle are cut off; one line always shows.
        const int shownLines = std::min(lines, (entry->height - entry->lineHeight) / lineSkip + 1);
        const int height = std::min(entry->height, (shownLines - 1) * lineSkip + entry->lineHeight);
        const SDL_Rect source{0, 0, entry->width, height};
        const SDL_Rect target{
            static_cast<int>(std::lround(alignedStart(rect.x, rect.width, entry->width,
                                                      horizontalFraction(label.horizontalAlign)))),
            static_cast<int>(std::lround(
                alignedStart(rect.y, rect.height, height, verticalFraction(label.verticalAlign)))),
            entry->width, height};
        if (label.highlight.a > 0.0f) {
            fill(target, sdlColor(label.highlight));
        }
        SDL_RenderCopy(renderer, entry->texture, &source, &target);
    }

    const TextTexture* textTexture(const Text& label, TTF_Font* face, int size, int wrapWidth,
                                   int lines) {
        TextTexture& entry = texts[&label];
        entry.lastUsed = frame;
        // Glyphs are rendered in their colour: tinting a texture when it is
        // drawn takes the software renderer's slow path, eight times slower.
        const std::string_view shown = firstLines(label.text, lines);
        const SDL_Color color = sdlColor(label.color);
        if (entry.key.matches(shown, size, label.bold, wrapWidth, label.horizontalAlign, color)) {
            // A text that failed to render is not tried again every frame.
            return entry.texture ? &entry : nullptr;
        }
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
        entry.key = {std::string(shown), size, label.bold, wrapWidth, label.horizontalAlign, color};
        SDL_Surface* surface =
            renderGlyphs(face, entry.key.shown, entry.key.color, wrapWidth, label.horizontalAlign);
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

void SdlRenderer::render(Object& root) {
    State& state = *state_;
    ++state.frame;
    SDL_RenderSetClipRect(state.renderer, nullptr);
    state.activeClip.reset();
    const SDL_Color clear = sdlColor(background);
    SDL_SetRenderDrawColor(state.renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(state.renderer);
    state.drawTree(root, root.engine().screenRect(), std::nullopt);
    state.releaseUnused(state.texts);
    state.releaseUnused(state.solids);
}

} // namespace ks

#include "platform/sdl/SdlRenderer.h"

#include "platform/DrawList.h"
#include "platform/sdl/DamageTracker.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SdlTextures.h"
#include "platform/sdl/TextCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace ks {

namespace {

// A one-pixel texture of an opaque colour, stretched to fill rectangles.
struct SolidTexture {
    SDL_Texture* texture = nullptr;
    std::int64_t lastUsed = 0;
};

} // namespace

struct SdlRenderer::State {
    SDL_Renderer* renderer;
    TextCache texts;
    PictureCache pictures;
    DamageTracker damage;
    std::unordered_map<Uint32, SolidTexture> solids; // by 0xRRGGBBAA
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Rect activeClip{0, 0, 0, 0};
    std::int64_t frame = 0;

    State(SDL_Renderer* sdlRenderer, const std::string& assetsDirectory)
        : renderer(sdlRenderer), texts(sdlRenderer, assetsDirectory),
          pictures(sdlRenderer, assetsDirectory) {}

    ~State() {
        for (auto& [color, entry] : solids) {
            SDL_DestroyTexture(entry.texture);
        }
    }

    // Lists the pixels that each item can touch, inside its clip.
    void collect(const DrawList& list) {
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            damage.add(list.items[i], i, extent(list.items[i]));
        }
    }

    // The pixels that an item can touch; a pixel more around shapes, where
    // the edge of a triangle may fall.
    SDL_Rect extent(const DrawItem& item) {
        if (item.kind == DrawItem::Kind::Text) {
            const auto placed = texts.place(item, frame);
            return placed ? placed->target : SDL_Rect{0, 0, 0, 0};
        }
        if (!item.draws() || item.color.a <= 0.0f) {
            return {0, 0, 0, 0};
        }
        const SDL_Rect inside = pixelRect(item.rect);
        return {inside.x - 1, inside.y - 1, inside.w + 2, inside.h + 2};
    }

    // Each region is cleared and every item that reaches into it drawn
    // again, cut to the region: drawing is the same pixel by pixel whatever
    // the clip, so the region ends up as a whole frame would draw it.
    void drawRegions(const DrawList& list, const Color& background) {
        const SDL_Color clear = sdlColor(background);
        for (const SDL_Rect& region : damage.regions().rects()) {
            useClip(region);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
            SDL_RenderFillRect(renderer, &region);
            for (const DamageTracker::Drawn& item : damage.drawn()) {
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
        SDL_Texture* texture = item.kind == DrawItem::Kind::Picture
                                   ? pictures.picture(item.picture, target, frame)
                                   : nullptr;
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

    void drawText(const DrawItem& label) {
        const auto placed = texts.place(label, frame);
        if (!placed) {
            return;
        }
        if (label.highlight.a > 0.0f) {
            fill(placed->target, sdlColor(label.highlight));
        }
        SDL_RenderCopy(renderer, placed->texture, &placed->source, &placed->target);
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string assetsDirectory)
    : state_(std::make_unique<State>(renderer, assetsDirectory)) {}

SdlRenderer::~SdlRenderer() = default;

std::int64_t SdlRenderer::textRenderCount() const {
    return state_->texts.renderCount();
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
    state.damage.beginFrame();
    state.collect(list);
    state.damage.findChanges(output, background);
    // Whatever clip the renderer was left with is set anew.
    state.activeClip = {0, 0, 0, 0};
    state.drawRegions(list, background);
    state.damage.endFrame(output, background);
    state.texts.releaseUnused(state.frame);
    releaseUnused(state.solids, state.frame);
    state.pictures.releaseUnused(state.frame);
    return state.damage.regions().rects();
}

void SdlRenderer::invalidate() {
    state_->damage.invalidate();
}

} // namespace ks

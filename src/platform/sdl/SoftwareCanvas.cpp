/*
 * Draws a DrawList into a 32-bit surface in memory and lets callers read the result back as single
 * pixels or as a PNG. The drawing goes through an SdlRenderer on top of SDL's software renderer,
 * and both drawing calls end with a flush, because the readers look straight at the surface's
 * memory. A screenshot is first encoded into a byte vector and then handed to Files::writeBytes.
 */
#include "platform/sdl/SoftwareCanvas.h"

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ks {

namespace {

// An SDL stream that appends to a byte vector, so that the PNG encoder's
// output goes through the atomic file write.
SDL_RWops* byteSink(std::vector<std::uint8_t>& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        throw std::runtime_error(std::string("cannot encode a screenshot: ") + SDL_GetError());
    }
    stream->hidden.unknown.data1 = &bytes;
    stream->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(
            static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1)->size());
    };
    // Ignores the requested offset and reports the end, since bytes can only be appended.
    stream->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 { return SDL_RWsize(self); };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // SDL expects the number of objects back, not bytes: 4 objects of 2 bytes append 8 bytes and
    // return 4.
    stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        const auto* first = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), first, first + size * count);
        return count;
    };
    // Frees the stream alone; the vector belongs to the caller and must outlive the stream.
    stream->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

} // namespace

struct SoftwareCanvas::State {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;

    State(int width, int height, std::string assets) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        sdlRenderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        // Catches both failures, as a null surface leaves this null too. The reason is copied
        // before the clean-up can change SDL's error text.
        if (!sdlRenderer) {
            const std::string reason = SDL_GetError();
            SDL_FreeSurface(surface);
            throw std::runtime_error("cannot make a " + std::to_string(width) + "x" +
                                     std::to_string(height) + " software canvas: " + reason);
        }
        renderer = std::make_unique<SdlRenderer>(sdlRenderer, std::move(assets));
    }

    // Tears down in reverse order of creation: SdlRenderer uses the SDL renderer, which in turn
    // draws into the surface.
    ~State() {
        renderer.reset();
        SDL_DestroyRenderer(sdlRenderer);
        SDL_FreeSurface(surface);
    }
};

SoftwareCanvas::SoftwareCanvas(Engine& engine, int width, int height, std::string assetsDirectory)
    : state_(std::make_unique<State>(width, height, std::move(assetsDirectory))) {
    // Reached only once the canvas exists, so a failed construction leaves the engine's screen
    // size as it was.
    engine.screen().widthPixels = width;
    engine.screen().heightPixels = height;
}

SoftwareCanvas::~SoftwareCanvas() = default;

void SoftwareCanvas::render(const DrawList& list) {
    state_->renderer->render(list);
    // The software renderer queues its drawing; the surface is complete after a flush.
    SDL_RenderFlush(state_->sdlRenderer);
}

const std::vector<SDL_Rect>& SoftwareCanvas::renderChanges(const DrawList& list) {
    const std::vector<SDL_Rect>& changed = state_->renderer->renderChanges(list);
    SDL_RenderFlush(state_->sdlRenderer);
    return changed;
}

Color SoftwareCanvas::pixel(int x, int y) const {
    const SDL_Surface* surface = state_->surface;
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the canvas");
    }
    // The pitch counts bytes, so the row is found in bytes before indexing whole pixels: with a
    // pitch of 12, pixel (2, 1) starts at byte 12 + 8 = 20.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    Uint8 a = 0;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void SoftwareCanvas::savePng(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    // The final 1 makes SDL_image close the stream, which frees it. If encoding fails, nothing is
    // written to the path.
    if (IMG_SavePNG_RW(state_->surface, byteSink(bytes), 1) != 0) {
        throw std::runtime_error("cannot write screenshot '" + path + "': " + IMG_GetError());
    }
    Files::writeBytes(path, bytes);
}

int SoftwareCanvas::width() const {
    return state_->surface->w;
}

int SoftwareCanvas::height() const {
    return state_->surface->h;
}

SdlRenderer& SoftwareCanvas::renderer() {
    return *state_->renderer;
}

} // namespace ks

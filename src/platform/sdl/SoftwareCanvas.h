#pragma once

#include "platform/FrameRenderer.h"
#include "platform/Geometry.h"
#include "platform/sdl/SdlRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace ks {

class Engine;

// Headless drawing: the window's drawing code renders into a surface in
// memory through SDL's software renderer, which needs no display. Its pixels
// are the same from run to run, so tests read them and screenshots come from it.
class SoftwareCanvas final : public FrameRenderer {
public:
    // Sets the engine's screen size to the canvas's. Fonts and pictures come
    // from the assets directory.
    SoftwareCanvas(Engine& engine, int width, int height, std::string assetsDirectory);
    ~SoftwareCanvas() override;
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // Draws the list into the surface (can be the engine's renderer).
    void render(const DrawList& list) override;
    // Draws only what changed since the last frame; returns where (see
    // SdlRenderer::renderChanges).
    const std::vector<SDL_Rect>& renderChanges(const DrawList& list);
    // The colour of a pixel of the last frame, each channel 0..1; throws
    // std::out_of_range outside the canvas.
    Color pixel(int x, int y) const;
    // Writes the last frame as a PNG file; throws std::runtime_error when it cannot.
    void savePng(const std::string& path) const;

    int width() const;
    int height() const;
    SdlRenderer& renderer();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ks

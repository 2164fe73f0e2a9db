#pragma once

#include "platform/FrameRenderer.h"
#include "platform/Geometry.h"

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace ks {

// Draws a frame's draw list through an SDL renderer, in list order: fills,
// optionally rounded, tinted pictures, and texts with the bundled font. The same code draws into a
// window and into a software surface. Rendered texts and pictures are cached, so a frame whose
// labels have not changed renders no glyphs.
class SdlRenderer final : public FrameRenderer {
public:
    // The SDL renderer stays the caller's and must outlive this one. Fonts
    // ("fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf") and pictures are
    // read from the assets directory.
    SdlRenderer(SDL_Renderer* renderer, std::string assetsDirectory);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to the background and draws the list; presenting is the caller's.
    void render(const DrawList& list) override;
    // Draws only what looks different from the last frame, into a target
    // that keeps its pixels from frame to frame; the first frame, and the
    // first after invalidate(), is drawn whole. Returns the regions drawn
    // (in pixels, apart from each other): empty when nothing changed.
    const std::vector<SDL_Rect>& renderChanges(const DrawList& list);
    // The target's pixels were lost or changed behind this renderer's back:
    // the next frame is drawn whole.
    void invalidate();

    // The colour behind everything.
    Color background{0.0f, 0.0f, 0.0f, 1.0f};
    // How many times glyphs were rendered into a new text texture so far.
    std::int64_t textRenderCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ks

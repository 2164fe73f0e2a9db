/*
 * Opens the bundled fonts by size and weight and passes each text on to the fallback for
 * characters they lack. If SDL_ttf fails to start, bundled and faceFor return null. The fallback's
 * fonts and the bundled ones are closed before TTF_Quit.
 */
#include "platform/sdl/FontShelf.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace ks {

FontShelf::FontShelf(std::string assetsDirectory) : assets_(std::move(assetsDirectory)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) {
        Log::error("text output is not available: ", TTF_GetError());
    }
}

FontShelf::~FontShelf() {
    for (const Font& font : fonts_) {
        TTF_CloseFont(font.font);
    }
    fallback_.reset();
    if (ttfReady_) {
        TTF_Quit();
    }
}

int FontShelf::points(float fontSize) {
    // Rounds to the nearest point, with 1 as the least: 12.5 gives 13 and 0.2 gives 1.
    return std::max(1, static_cast<int>(std::lround(fontSize)));
}

int FontShelf::shownHeight(TTF_Font* face, int surfaceHeight, int lines) {
    const int lineSkip = std::max(1, TTF_FontLineSkip(face));
    const int lastLine = std::min(surfaceHeight, TTF_FontHeight(face));
    // With a surface 50 high, a line skip of 15 and a font height of 14, three lines were
    // rendered; a limit of two shows 15 + 14 = 29 pixels.
    const int shownLines = std::min(lines, (surfaceHeight - lastLine) / lineSkip + 1);
    return std::min(surfaceHeight, (shownLines - 1) * lineSkip + lastLine);
}

TTF_Font* FontShelf::bundled(int points, bool bold) {
    for (const Font& known : fonts_) {
        if (known.size == points && known.bold == bold) {
            return known.font;
        }
    }
    const std::string path =
        Files::join(assets_, bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf");
    TTF_Font* opened = ttfReady_ ? TTF_OpenFont(path.c_str(), points) : nullptr;
    if (ttfReady_ && !opened) {
        Log::error("cannot open font '", path, "': ", TTF_GetError());
    }
    // A failed open is kept as null, so it is logged once and not tried again.
    fonts_.push_back({points, bold, opened});
    return opened;
}

TTF_Font* FontShelf::faceFor(std::string_view text, int points, bool bold) {
    TTF_Font* face = bundled(points, bold);
    return face ? fallback_->faceFor(face, text, points, bold) : nullptr;
}

} // namespace ks

#pragma once

#include "platform/sdl/FontFallback.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace ks {

// The bundled fonts ("fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf" in
// the assets directory) at each size, opened once, and for a text they cannot
// show an installed font that can. Drawing and measuring both pick their
// faces here, so that a text measures as it is drawn. Needs no window.
class FontShelf {
public:
    explicit FontShelf(std::string assetsDirectory);
    ~FontShelf();
    FontShelf(const FontShelf&) = delete;
    FontShelf& operator=(const FontShelf&) = delete;

    // The whole points a label's font size is drawn at.
    static int points(float fontSize);
    // How much of glyphs rendered surfaceHeight high by the face shows: at most
    // the lines (one at least), the last without the space under it.
    static int shownHeight(TTF_Font* face, int surfaceHeight, int lines);
    // The bundled font; null when text output is not available.
    TTF_Font* bundled(int points, bool bold);
    // The face that shows the UTF-8 text: the bundled one when it can.
    TTF_Font* faceFor(std::string_view text, int points, bool bold);

private:
    struct Font {
        int size;
        bool bold;
        TTF_Font* font; // null when the file could not be opened
    };

    std::string assets_;
    bool ttfReady_ = false;
    std::vector<Font> fonts_;
    // Closed before TTF_Quit, with the other fonts.
    std::unique_ptr<FontFallback> fallback_ = std::make_unique<FontFallback>();
};

} // namespace ks

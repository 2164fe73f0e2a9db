#include "support/FontMeter.h"

#include "platform/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ks::test {

namespace {

int width(TTF_Font* face, const std::string& text) {
    int w = 0;
    TTF_SizeUTF8(face, text.c_str(), &w, nullptr);
    return w;
}

// The size of the text as the renderer draws it: on one line when it has no
// line break and fits (or need not), else as the font wraps it.
Vec2 drawnSize(TTF_Font* face, const std::string& text, int wrapWidth) {
    const int line = width(face, text);
    if (text.find('\n') == std::string::npos && (wrapWidth == 0 || line <= wrapWidth)) {
        return {static_cast<float>(line), static_cast<float>(TTF_FontHeight(face))};
    }
    SDL_Surface* lines = TTF_RenderUTF8_Blended_Wrapped(face, text.c_str(), SDL_Color{0, 0, 0, 255},
                                                        static_cast<Uint32>(wrapWidth));
    const Vec2 size{static_cast<float>(lines->w), static_cast<float>(lines->h)};
    SDL_FreeSurface(lines);
    return size;
}

} // namespace

FontMeter::FontMeter(std::string fontsDirectory) : fontsDirectory_(std::move(fontsDirectory)) {
    TTF_Init();
}

FontMeter::~FontMeter() {
    for (auto& [key, font] : fonts_) {
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

std::string FontMeter::misfit(const Text& label, const Rect& rect) {
    const int points = std::max(1, static_cast<int>(std::lround(label.fontSize)));
    TTF_Font* face = font(points, label.bold);
    if (!face) {
        return "font not opened";
    }
    // A label with an ellipsis is cut to its width: only its one line's
    // height must fit.
    const Vec2 size =
        label.ellipsis ? Vec2{0.0f, static_cast<float>(TTF_FontHeight(face))}
                       : drawnSize(face, label.text, label.wrap ? static_cast<int>(rect.width) : 0);
    if (size.x <= rect.width + 0.5f && size.y <= rect.height + 0.5f) {
        return {};
    }
    std::ostringstream out;
    out << size.x << "x" << size.y << " px in " << rect.width << "x" << rect.height;
    return out.str();
}

TTF_Font* FontMeter::font(int size, bool bold) {
    TTF_Font*& known = fonts_[{size, bold}];
    if (!known) {
        const std::string path =
            fontsDirectory_ + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
        known = TTF_OpenFont(path.c_str(), size);
    }
    return known;
}

} // namespace ks::test

/*
 * Looks up a face in the font shelf and asks SDL_ttf for its measures. A single line is measured
 * without drawing; wrapped text tries that measure first and is rendered to a throwaway surface
 * only when it holds a newline or is too wide. Where the shelf gives no face, the result is zero.
 */
#include "platform/sdl/TtfTextMetrics.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace ks {

TtfTextMetrics::TtfTextMetrics(std::string assetsDirectory) : fonts_(std::move(assetsDirectory)) {}

float TtfTextMetrics::lineHeight(float fontSize, bool bold) {
    TTF_Font* face = fonts_.bundled(FontShelf::points(fontSize), bold);
    return face ? static_cast<float>(std::max(1, TTF_FontLineSkip(face))) : 0.0f;
}

Vec2 TtfTextMetrics::lineSize(std::string_view line, float fontSize, bool bold) {
    const std::string text(line);
    TTF_Font* face = fonts_.faceFor(text, FontShelf::points(fontSize), bold);
    int width = 0;
    // TTF_SizeUTF8 returns nonzero on failure, which measures as empty just as a missing face
    // does.
    if (!face || TTF_SizeUTF8(face, text.c_str(), &width, nullptr) != 0) {
        return {};
    }
    return {static_cast<float>(width), static_cast<float>(TTF_FontHeight(face))};
}

Vec2 TtfTextMetrics::wrappedSize(std::string_view text, float fontSize, bool bold, float width) {
    const Vec2 line = lineSize(text, fontSize, bold);
    // A width below 1 would truncate to 0, which SDL_ttf takes as no limit at all.
    const int wrapWidth = std::max(1, static_cast<int>(width));
    if (text.find('\n') == std::string_view::npos && line.x <= static_cast<float>(wrapWidth)) {
        return line;
    }
    // The font's own wrapping decides where lines break: the size of what it
    // draws is the size on screen.
    const std::string whole(text);
    TTF_Font* face = fonts_.faceFor(whole, FontShelf::points(fontSize), bold);
    SDL_Surface* lines =
        face ? TTF_RenderUTF8_Blended_Wrapped(face, whole.c_str(), SDL_Color{0, 0, 0, 255},
                                              static_cast<Uint32>(wrapWidth))
             : nullptr;
    if (!lines) {
        return {};
    }
    const Vec2 size{static_cast<float>(lines->w),
                    static_cast<float>(FontShelf::shownHeight(face, lines->h, lines->h))};
    // The surface belongs to this method, so its size is read out before it is freed.
    SDL_FreeSurface(lines);
    return size;
}

} // namespace ks

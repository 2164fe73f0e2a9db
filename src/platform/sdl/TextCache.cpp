#include "platform/sdl/TextCache.h"

#include "platform/Log.h"
#include "platform/sdl/SdlTextures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ks {

namespace {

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

// The ends of the text's characters (a UTF-8 continuation byte never
// starts one), the last at the text's end.
std::vector<std::size_t> characterEnds(std::string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ends.push_back(i);
        }
    }
    return ends;
}

// The longest of the starts (ends growing) whose shape fits the width, by
// halving: 0 when none does.
template <typename Shape>
std::size_t longestFitting(TTF_Font* face, const std::vector<std::size_t>& ends, int width,
                           Shape shape) {
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (textWidth(face, shape(ends[middle - 1])) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low == 0 ? 0 : ends[low - 1];
}

// The text as it fits the width on one line: whole when it fits, else the
// longest start of it (whole characters, no trailing spaces) followed by "…".
std::string cutToWidth(TTF_Font* face, std::string_view text, int width) {
    std::string whole(text);
    if (textWidth(face, whole) <= width) {
        return whole;
    }
    auto cut = [&](std::size_t end) {
        std::string start(text.substr(0, end));
        start.erase(start.find_last_not_of(' ') + 1);
        return start + "\u2026";
    };
    const std::size_t end = longestFitting(face, characterEnds(text), width, cut);
    return end == 0 ? std::string("\u2026") : cut(end);
}

// The end of the text's first line in the width: after the last word that
// fits, or where a word too wide for a line of its own has to break.
std::size_t lineEnd(TTF_Font* face, std::string_view text, int width) {
    std::vector<std::size_t> words;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ' ' && text[i - 1] != ' ')) {
            words.push_back(i);
        }
    }
    const auto start = [&](std::size_t end) { return std::string(text.substr(0, end)); };
    if (const std::size_t end = longestFitting(face, words, width, start); end > 0) {
        return end;
    }
    // At least one character, so that every line takes some of the text.
    const std::vector<std::size_t> characters = characterEnds(text);
    return std::max(longestFitting(face, characters, width, start), characters.front());
}

// The text wrapped at spaces into at most `lines` lines of the width, the
// last one cut with "…" when text is left over.
std::string cutToLines(TTF_Font* face, std::string_view text, int width, int lines) {
    std::string out;
    for (int line = 1; !text.empty(); ++line) {
        if (line == lines) {
            return out + cutToWidth(face, text, width);
        }
        const std::size_t end = lineEnd(face, text, width);
        out += std::string(text.substr(0, end));
        text.remove_prefix(end);
        text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
        if (!text.empty()) {
            out += '\n';
        }
    }
    return out;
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

} // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string assetsDirectory)
    : renderer_(renderer), fonts_(std::move(assetsDirectory)) {}

TextCache::~TextCache() {
    for (auto& [label, entry] : texts_) {
        SDL_DestroyTexture(entry.texture);
    }
}

bool TextCache::Key::matches(std::string_view otherShown, int otherSize, bool otherBold,
                             int otherWrap, int otherCut, int otherCutLines,
                             HorizontalAlign otherAlign, SDL_Color other) const {
    return size == otherSize && bold == otherBold && wrapWidth == otherWrap &&
           cutWidth == otherCut && cutLines == otherCutLines && align == otherAlign &&
           color.r == other.r && color.g == other.g && color.b == other.b && color.a == other.a &&
           shown == otherShown;
}

std::optional<TextPlacement> TextCache::place(const DrawItem& label, std::int64_t frame) {
    if (label.text.empty()) {
        return std::nullopt;
    }
    const Rect& rect = label.rect;
    const int size = FontShelf::points(label.fontSize);
    TTF_Font* face = fonts_.faceFor(label.text, size, label.bold);
    if (!face) {
        return std::nullopt;
    }
    const int lineSkip = std::max(1, TTF_FontLineSkip(face));
    const int lines = std::max(1, static_cast<int>(rect.height) / lineSkip);
    // A cut text is wrapped by the cut itself, into as many lines as show:
    // the font's own wrapping, which measures a little differently, would
    // break its lines again.
    const int wrapWidth =
        label.wrap && !label.ellipsis ? std::max(1, static_cast<int>(rect.width)) : 0;
    const Texture* entry = texture(label, face, size, wrapWidth, lines, frame);
    if (!entry || !entry->texture) {
        return std::nullopt;
    }
    // Lines below the rectangle are cut off; one line always shows.
    const int height = FontShelf::shownHeight(face, entry->height, lines);
    const SDL_Rect target{
        static_cast<int>(std::lround(alignedStart(rect.x, rect.width, entry->width,
                                                  horizontalFraction(label.horizontalAlign)))),
        static_cast<int>(std::lround(
            alignedStart(rect.y, rect.height, height, verticalFraction(label.verticalAlign)))),
        entry->width, height};
    return TextPlacement{entry->texture, {0, 0, entry->width, height}, target};
}

void TextCache::releaseUnused(std::int64_t frame) {
    ks::releaseUnused(texts_, frame);
}

const TextCache::Texture* TextCache::texture(const DrawItem& label, TTF_Font* face, int size,
                                             int wrapWidth, int lines, std::int64_t frame) {
    Texture& entry = texts_[label.id];
    entry.lastUsed = frame;
    // Glyphs are rendered in their colour: tinting a texture when it is
    // drawn takes the software renderer's slow path, eight times slower.
    const std::string_view shown = firstLines(label.text, lines);
    const SDL_Color color = sdlColor(label.color);
    const int cutWidth = label.ellipsis ? std::max(1, static_cast<int>(label.rect.width)) : 0;
    const int cutLines = cutWidth > 0 ? lines : 0;
    if (entry.key.matches(shown, size, label.bold, wrapWidth, cutWidth, cutLines,
                          label.horizontalAlign, color)) {
        // A text that failed to render is not tried again every frame.
        return entry.texture ? &entry : nullptr;
    }
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    entry.key = {std::string(shown),    size, label.bold, wrapWidth, cutWidth, cutLines,
                 label.horizontalAlign, color};
    const std::string drawn =
        cutWidth > 0 ? cutToLines(face, shown, cutWidth, cutLines) : entry.key.shown;
    SDL_Surface* surface =
        renderGlyphs(face, drawn, entry.key.color, wrapWidth, label.horizontalAlign);
    ++renders_;
    if (!surface) {
        Log::error("cannot render text '", entry.key.shown, "': ", TTF_GetError());
        return nullptr;
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    return &entry;
}

} // namespace ks

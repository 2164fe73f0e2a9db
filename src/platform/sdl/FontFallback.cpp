/*
 * Finds a font for text that the primary font cannot show whole. faceFor gathers the missing
 * characters, fileFor asks fontconfig for one file that has them all, and open loads that file at
 * the wanted size. Both steps remember failures as well as successes, so a label asked for every
 * frame costs one search and one attempt to open. The returned fonts stay owned here until
 * destruction.
 */
#include "platform/sdl/FontFallback.h"

#include "platform/Log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <fontconfig/fontconfig.h>

namespace ks {

namespace {

// The text's characters; a byte that begins no valid UTF-8 sequence is skipped.
std::u32string codePoints(std::string_view text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80       ? 1
                           : lead >> 5 == 6  ? 2
                           : lead >> 4 == 14 ? 3
                           : lead >> 3 == 30 ? 4
                                             : 0;
        // A stray byte or a sequence cut off by the end of the text costs one byte, so that
        // decoding can pick up at the next lead byte.
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte. For C3 A9 the length is 2, C3 & 1F
        // gives 3, and 3 << 6 | 29 gives U+00E9.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        result.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return result;
}

} // namespace

struct FontFallback::Config {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Config() {
        if (config) {
            FcConfigDestroy(config);
        }
    }
};

FontFallback::FontFallback() = default;

FontFallback::~FontFallback() {
    for (const Opened& font : opened_) {
        TTF_CloseFont(font.font);
    }
}

TTF_Font* FontFallback::faceFor(TTF_Font* primary, std::string_view text, int size, bool bold) {
    // Every label is asked every frame: the bundled font has all of ASCII.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0; })) {
        return primary;
    }
    std::u32string missing;
    for (const char32_t point : codePoints(text)) {
        // Control characters such as a line break need no glyph. Each missing character is listed
        // once, in order of first appearance, and that list becomes part of the key in fileFor.
        if (point >= 0x20 && !TTF_GlyphIsProvided32(primary, point) &&
            missing.find(point) == std::u32string::npos) {
            missing.push_back(point);
        }
    }
    if (missing.empty()) {
        return primary;
    }
    const FontFile* file = fileFor(missing, bold);
    TTF_Font* fallback = file ? open(*file, size) : nullptr;
    return fallback ? fallback : primary;
}

const FontFallback::FontFile* FontFallback::fileFor(const std::u32string& missing, bool bold) {
    const auto key = std::pair{missing, bold};
    if (const auto known = files_.find(key); known != files_.end()) {
        return known->second.path.empty() ? nullptr : &known->second;
    }
    // The entry goes in with an empty path before the search, so a search that finds nothing is
    // remembered too. Map entries do not move when others are added, so the returned pointer stays
    // good.
    FontFile& found = files_[key];
    if (!config_) {
        config_ = std::make_unique<Config>(); // reads the font list: only when it is needed
    }
    FcCharSet* wanted = FcCharSetCreate();
    for (const char32_t point : missing) {
        FcCharSetAddChar(wanted, point);
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions to be done on a pattern before it is sorted against.
    FcConfigSubstitute(config_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming drops fonts that add no characters to those
    // before them, and could drop the one font that has all the wanted ones when earlier fonts
    // have them only between them.
    FcFontSet* fonts =
        config_->config ? FcFontSort(config_->config, pattern, FcFalse, nullptr, &result) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont && found.path.empty(); ++i) {
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        int index = 0;
        // The sort ranks fonts by closeness and does not promise coverage, so each is checked and
        // the first with every character wins.
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetIsSubset(wanted, has) &&
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch) {
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            // The path is copied, since fontconfig's string goes away with the font set below.
            found = {reinterpret_cast<const char*>(path), index};
        }
    }
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    if (found.path.empty()) {
        std::string characters;
        for (const char32_t point : missing) {
            char code[16];
            std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(point));
            characters += code;
        }
        Log::error("No installed font has the characters", characters,
                   "; they show as boxes (fonts-noto-cjk has most)");
        return nullptr;
    }
    return &found;
}

TTF_Font* FontFallback::open(const FontFile& file, int size) {
    for (const Opened& font : opened_) {
        if (font.path == file.path && font.index == file.index && font.size == size) {
            return font.font;
        }
    }
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    if (!font) {
        Log::error("cannot open font '", file.path, "': ", TTF_GetError());
    }
    // A null font is stored as well, so a file that fails to open is tried and logged once per
    // size.
    opened_.push_back({file.path, file.index, size, font});
    return font;
}

} // namespace ks

#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace ks {

// Fonts for the characters that the bundled font lacks (Japanese titles of
// imported MIDI files, say): fontconfig picks an installed font that has
// them all, such as Noto CJK where it is installed. The bundled font stays
// the first choice; a text it can show whole never reaches fontconfig.
class FontFallback {
public:
    FontFallback();
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    // primary when it has every character of the UTF-8 text; else an installed
    // font of this size and weight that has them all; else primary (with one log
    // line for those characters), which draws boxes for what it lacks.
    TTF_Font* faceFor(TTF_Font* primary, std::string_view text, int size, bool bold);

private:
    struct FontFile {
        std::string path;
        int index = 0; // the face within a collection (.ttc)
    };
    // The installed font file with every character, if there is one.
    const FontFile* fileFor(const std::u32string& missing, bool bold);
    TTF_Font* open(const FontFile& file, int size);

    struct Config;
    std::unique_ptr<Config> config_; // made on the first text the bundled font lacks
    // By the characters looked for and the weight; an empty path: none has them.
    std::map<std::pair<std::u32string, bool>, FontFile> files_;
    struct Opened {
        std::string path;
        int index;
        int size;
        TTF_Font* font;
    };
    std::vector<Opened> opened_;
};

} // namespace ks

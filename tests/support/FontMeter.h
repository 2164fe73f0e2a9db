#pragma once

#include "platform/Geometry.h"

#include <map>
#include <string>
#include <utility>

struct _TTF_Font;

namespace ks {

class Text;

namespace test {

// Measures texts with the font the renderer draws them with.
class FontMeter {
public:
    // The folder that holds the renderer's fonts.
    explicit FontMeter(std::string fontsDirectory);
    ~FontMeter();
    FontMeter(const FontMeter&) = delete;
    FontMeter& operator=(const FontMeter&) = delete;

    // Why the label's text does not fit its rectangle, or empty: drawn as the
    // renderer draws it, on one line or wrapped by the font, no wider and no taller.
    std::string misfit(const Text& label, const Rect& rect);

private:
    _TTF_Font* font(int size, bool bold);

    std::string fontsDirectory_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
};

} // namespace test
} // namespace ks

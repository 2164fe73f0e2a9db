#include "app/screens/TextHeight.h"

#include "platform/Object.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

namespace {
// The shipped font's line skip against its size, with a little to spare.
constexpr float lineSkip = 1.2f;
} // namespace

float TextHeight::heightOf(const Text& text) {
    const auto lines = 1 + std::count(text.text.begin(), text.text.end(), '\n');
    return static_cast<float>(lines) * lineSkip * text.fontSize;
}

void TextHeight::update() {
    if (text) {
        object().rect.sizeDelta.y = heightOf(*text);
    }
}

} // namespace ks

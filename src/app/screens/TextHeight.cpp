/*
 * Sets a label's height from its line breaks and font on each update, leaving its width alone.
 */
#include "app/screens/TextHeight.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

float TextHeight::heightOf(const Text& text, TextMetrics& metrics) {
    // Empty text counts as one line, and "a\n" as two.
    const auto lines = 1 + std::count(text.text.begin(), text.text.end(), '\n');
    return static_cast<float>(lines) * metrics.lineHeight(text.fontSize, text.bold);
}

void TextHeight::update() {
    if (text) {
        object().rect.sizeDelta.y = heightOf(*text, engine().textMetrics());
    }
}

} // namespace ks

#include "keyboard/KeyLabel.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

namespace ks {

namespace {

// A digit of the label font is about this share of the font size wide, and
// the numbers keep this share of the key's width free between neighbours.
constexpr float digitWidthShare = 0.64f;
constexpr float keptFree = 0.1f;
// A capital letter of a note name is about this many digits wide.
constexpr float letterWidth = 1.25f;

// The text's width in digits.
float digitWidths(const std::string& text) {
    float width = 0.0f;
    for (const char c : text) {
        width += c >= 'A' && c <= 'Z' ? letterWidth : 1.0f;
    }
    return width;
}

} // namespace

void KeyLabel::fit() {
    auto* text = object().getComponent<Text>();
    const Object* key = object().parent();
    if (!text || !key) {
        return;
    }
    const float keyWidth = Layout::screenRect(*key).width;
    const float labelHeight = Layout::screenRect(object()).height;
    const float dpi = ScreenMetrics::dpiOrFallback(engine().screen().dpi);
    const float minimum = minimumHeightMM / 25.4f * dpi;
    const float sized = std::max(std::min(widthShare * keyWidth, labelHeight), minimum);
    // A number wider than its key would run into its neighbours' and none
    // could be read: on keys too narrow for the minimum, the number is as
    // large as fits. Every key is sized for two digits at least, so that the
    // numbers of a keyboard look alike.
    const float characters = std::max(2.0f, digitWidths(text->text));
    const float fitting = keyWidth * (1.0f - keptFree) / (digitWidthShare * characters);
    text->fontSize = std::min(sized, fitting);
}

} // namespace ks

#include "keyboard/KeyLabel.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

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
    text->fontSize = std::max(std::min(widthShare * keyWidth, labelHeight), minimum);
}

} // namespace ks

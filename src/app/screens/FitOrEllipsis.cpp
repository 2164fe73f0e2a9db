#include "app/screens/FitOrEllipsis.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/TextMetrics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace ks {

void FitOrEllipsis::update() {
    if (!text) {
        return;
    }
    const Rect box = Layout::screenRect(object());
    const Fitted now{text->text, text->fontSize, box.width, box.height};
    if (now == fitted_) {
        return;
    }
    fitted_ = now;
    TextMetrics& metrics = engine().textMetrics();
    const float line = metrics.lineHeight(text->fontSize, text->bold);
    const float lines = std::max(1.0f, std::floor(box.height / line));
    const float needed = metrics.wrappedSize(text->text, text->fontSize, text->bold, box.width).y;
    text->ellipsis = needed > lines * line + 0.5f;
}

} // namespace ks

/*
 * Cuts a label's text to its box. update keeps the uncut text in fit_.whole and calls fitted when
 * that text, the font size or the box has changed; fitted searches over byte counts, which startOf
 * turns into whole UTF-8 characters.
 */
#include "app/screens/FitOrEllipsis.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/TextMetrics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace ks {

namespace {

bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// The first count bytes, cut back to a whole character and without the
// spaces before the cut.
std::string startOf(const std::string& text, std::size_t count) {
    while (count > 0 && count < text.size() && continuesCharacter(text[count])) {
        --count;
    }
    std::string start = text.substr(0, count);
    while (!start.empty() && start.back() == ' ') {
        start.pop_back();
    }
    return start;
}

} // namespace

std::string FitOrEllipsis::fitted(const std::string& whole, TextMetrics& metrics, float fontSize,
                                  bool bold, float width, float height) {
    const float line = metrics.lineHeight(fontSize, bold);
    // A height of 50 with lines of 20 gives 2 lines and a room of 40.5, the half absorbing
    // rounding; a lower box still gets one line.
    const float room = std::max(1.0f, std::floor(height / line)) * line + 0.5f;
    const auto fits = [&](const std::string& text) {
        return metrics.wrappedSize(text, fontSize, bold, width).y <= room;
    };
    if (fits(whole)) {
        return whole;
    }
    // The longest start that fits, found by halving.
    std::size_t low = 0;
    std::size_t high = whole.size();
    // high is a count taken as too long, low one that fits or 0, so if nothing fits only the
    // ellipsis remains.
    while (low + 1 < high) {
        const std::size_t middle = (low + high) / 2;
        (fits(startOf(whole, middle) + "\u2026") ? low : high) = middle;
    }
    return startOf(whole, low) + "\u2026";
}

void FitOrEllipsis::update() {
    if (!text) {
        return;
    }
    // A text equal to shown_ may be cut already and must not replace the whole one, or a wider box
    // could not bring the words back.
    if (text->text != shown_) {
        fit_.whole = text->text;
    }
    const Rect box = Layout::screenRect(object());
    const Fit now{fit_.whole, text->fontSize, box.width, box.height};
    // The second test catches the same whole text being set again over its cut form.
    if (now == fit_ && text->text == shown_) {
        return;
    }
    fit_ = now;
    shown_ = fitted(fit_.whole, engine().textMetrics(), text->fontSize, text->bold, box.width,
                    box.height);
    text->text = shown_;
}

} // namespace ks

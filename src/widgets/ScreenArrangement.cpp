/*
 * Calls arrange from awake and update, but only when the current metrics differ from the last
 * applied ones.
 */
#include "widgets/ScreenArrangement.h"

#include "platform/Engine.h"

namespace ks {

namespace {

bool sameShape(const ScreenMetrics& a, const ScreenMetrics& b) {
    return a.widthPixels == b.widthPixels && a.heightPixels == b.heightPixels && a.dpi == b.dpi;
}

} // namespace

void ScreenArrangement::awake() {
    applyIfChanged();
}

void ScreenArrangement::update() {
    applyIfChanged();
}

void ScreenArrangement::applyIfChanged() {
    const ScreenMetrics& screen = engine().screen();
    if (!arrange || (applied_ && sameShape(*applied_, screen))) {
        return;
    }
    // Recorded before the call, so an arrangement that throws is not run again for the same
    // metrics.
    applied_ = screen;
    arrange(screen);
}

} // namespace ks

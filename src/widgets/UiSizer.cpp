#include "widgets/UiSizer.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Layout.h"
#include "widgets/OnResizeListener.h"

namespace ks {

namespace {

// Single precision, multiplied first, then divided.
float percentOf(float whole, int percent) {
    return whole * static_cast<float>(percent) / 100.0f;
}

Rect parentRect(const Object& object) {
    return object.parent() ? Layout::screenRect(*object.parent()) : object.engine().screenRect();
}

} // namespace

void UiSizer::start() {
    startRoutine(sizeOnce());
}

Routine UiSizer::sizeOnce() {
    // The parent rectangle has its final size one frame after the screen starts.
    co_await nextFrame();
    doResize();
    if (engine().platform().isDevelopmentPreview) {
        // A registered callback outlives the screen; it resizes only while
        // this sizer still exists.
        OnResizeListener::onResize.push_back(
            whileAlive(*this, [](UiSizer& sizer) { sizer.doResize(); }));
    } else {
        object().removeComponent(*this);
    }
}

void UiSizer::doResize() {
    const Rect parent = parentRect(object());
    Vec2 size = object().rect.sizeDelta;
    if (widthPercent > 0) {
        size.x = percentOf(parent.width, widthPercent);
    }
    if (heightPercent > 0) {
        size.y = percentOf(parent.height, heightPercent);
    }
    object().rect.sizeDelta = size;
}

} // namespace ks

#include "widgets/OnResizeListener.h"

#include "platform/Guard.h"

namespace ks {

std::vector<std::function<void()>> OnResizeListener::onResize;

void OnResizeListener::callAll() {
    // By index: a callback may append to the list while it runs.
    for (std::size_t i = 0; i < onResize.size(); ++i) {
        const auto callback = onResize[i];
        guarded(callback);
    }
}

} // namespace ks

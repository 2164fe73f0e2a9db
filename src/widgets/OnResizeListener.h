#pragma once

#include <functional>
#include <vector>

namespace ks {

// The app-wide list of resize callbacks that sizers register in a development
// preview. It lives as long as the app; callbacks are appended, never removed.
class OnResizeListener {
public:
    static std::vector<std::function<void()>> onResize;

    // Calls every callback in list order (the desktop window does this when it
    // is resized). A callback that throws is logged and the others still run.
    static void callAll();
};

} // namespace ks

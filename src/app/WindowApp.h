#pragma once

#include "app/AppOptions.h"

namespace ks {

// The app in a resizable desktop window with the sound card.
class WindowApp {
public:
    explicit WindowApp(AppOptions options) : options_(std::move(options)) {}
    int run();

private:
    AppOptions options_;
};

} // namespace ks

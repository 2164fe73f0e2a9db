#pragma once

#include "app/AppOptions.h"

namespace ks {

// The app without a window, driven by a script: fixed frame step, the sound
// mixed through the OpenAL loopback device (or played on the sound output,
// frames then keeping to real time), notes from the script (or the MIDI
// ports), screenshots from the software renderer.
class HeadlessApp {
public:
    explicit HeadlessApp(AppOptions options) : options_(std::move(options)) {}
    // The script's exit status.
    int run();

private:
    AppOptions options_;
};

} // namespace ks

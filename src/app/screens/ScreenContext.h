#pragma once

#include "app/screens/Deployment.h"
#include "app/screens/PianoSamples.h"
#include "platform/Clipboard.h"

namespace ks {

struct Microphone;

// What the app hands every screen builder: resources loaded once for the
// whole run.
struct ScreenContext {
    // The recorded piano samples, each named after its note.
    PianoSamples pianoSamples;
    // Where the catalogue is, whom to contact, when test mode starts.
    Deployment deployment;
    // Where selected text is copied to; none: copying is refused with a log line.
    Clipboard* clipboard = nullptr;
    // Where a real piano is heard; none: the app cannot listen.
    Microphone* microphone = nullptr;
};

} // namespace ks

#pragma once

#include "app/screens/PianoSamples.h"

namespace ks {

// What the app hands every screen builder: resources loaded once for the
// whole run.
struct ScreenContext {
    // The recorded piano samples, each named after its note.
    PianoSamples pianoSamples;
};

} // namespace ks

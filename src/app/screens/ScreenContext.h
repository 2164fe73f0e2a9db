#pragma once

#include "platform/Audio.h"

#include <memory>
#include <vector>

namespace ks {

// What the app hands every screen builder: resources loaded once for the
// whole run.
struct ScreenContext {
    // The recorded piano samples, each named after its note.
    std::vector<std::shared_ptr<const AudioClip>> pianoSamples;
};

} // namespace ks

#pragma once

#include "listen/MicrophoneListener.h"

#include <memory>

namespace ks {

class AudioInput;
class SoundingNotes;

// What the app hands the screens for listening to a real piano.
struct Microphone {
    // None: the app has no way to capture sound.
    std::shared_ptr<AudioInput> input;
    // The app's own sound, wrapped around its output; may be null.
    SoundingNotes* ownSound = nullptr;
    MicrophoneListener::Pace pace = MicrophoneListener::Pace::Realtime;
};

} // namespace ks

#pragma once

#include "platform/Audio.h"

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace ks {

// The recorded piano samples that every screen with a piano shares. They are
// decoded in the background from the app's start, so a screen without a
// piano (the home screen) shows at once; the first screen that needs them
// waits for what is left of the decoding.
class PianoSamples {
public:
    using Clips = std::vector<std::shared_ptr<const AudioClip>>;

    // Runs the decoding on a thread of its own; what it throws is reported
    // by the first get().
    void decodeInBackground(std::function<Clips()> decode);
    void set(Clips clips);
    // Whether the samples are there or on their way.
    bool isSet() const { return pending_.valid() || !clips_.empty(); }
    // Whether get() would give them without waiting.
    bool isReady() const;
    // The samples, after waiting for the decoding; none when it failed, with
    // one error line.
    const Clips& get() const;

private:
    // Waiting for the decoding does not change what the samples are.
    mutable std::future<Clips> pending_;
    mutable Clips clips_;
};

} // namespace ks

/*
 * Keeps the clips behind a future: the first get() moves the decoded result into clips_, and later
 * calls return it at once.
 */
#include "app/screens/PianoSamples.h"

#include "platform/Log.h"

#include <chrono>
#include <exception>

namespace ks {

void PianoSamples::decodeInBackground(std::function<Clips()> decode) {
    clips_.clear();
    pending_ = std::async(std::launch::async, std::move(decode));
}

void PianoSamples::set(Clips clips) {
    // Letting go of a std::async future waits for its task, so this blocks while a decoding runs.
    pending_ = {};
    clips_ = std::move(clips);
}

bool PianoSamples::isReady() const {
    return !pending_.valid() ||
           pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const PianoSamples::Clips& PianoSamples::get() const {
    if (pending_.valid()) {
        try {
            // Leaves pending_ invalid even when it throws, so a failure is logged once.
            clips_ = pending_.get();
        } catch (const std::exception& error) {
            Log::error("piano samples not loaded, the piano stays silent: ", error.what());
        }
    }
    return clips_;
}

} // namespace ks

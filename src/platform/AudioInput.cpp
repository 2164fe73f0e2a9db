/*
 * Guards a capture device with one mutex, the sample rate doubling as the open flag. Rate and
 * level are atomic, so other threads read them without waiting for a capture.
 */
#include "platform/AudioInput.h"

#include <cmath>

namespace ks {

bool AudioInput::open(const std::string& device, int sampleRate) {
    const std::lock_guard lock(deviceMutex_);
    // Clearing the rate first makes a failed reopen leave the input closed.
    if (sampleRate_.exchange(0) > 0) {
        closeDevice();
    }
    level_ = 0.0f;
    if (sampleRate <= 0 || !openDevice(device, sampleRate)) {
        return false;
    }
    sampleRate_ = sampleRate;
    return true;
}

void AudioInput::close() {
    const std::lock_guard lock(deviceMutex_);
    if (sampleRate_.exchange(0) > 0) {
        closeDevice();
    }
    level_ = 0.0f;
}

std::size_t AudioInput::read(std::vector<float>& out) {
    const std::lock_guard lock(deviceMutex_);
    if (sampleRate_.load() <= 0) {
        return 0;
    }
    const std::size_t before = out.size();
    capture(out);
    const std::size_t added = out.size() - before;
    // An empty read keeps the former level; samples 0.6 and -0.8 give about 0.71.
    if (added > 0) {
        double sum = 0.0;
        for (std::size_t i = before; i < out.size(); ++i) {
            sum += static_cast<double>(out[i]) * out[i];
        }
        level_ = static_cast<float>(std::sqrt(sum / static_cast<double>(added)));
    }
    return added;
}

} // namespace ks

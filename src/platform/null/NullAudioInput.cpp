/*
 * Feeds samples to a reader without hardware, through one queue at the open rate. play() resamples
 * a recording and adds it to the queue, advance() moves the mark due_ over what frame time has
 * reached, and capture(out) hands over the part before that mark. One mutex guards the queue, the
 * mark and the device state, so these steps may run on different threads.
 */
#include "platform/null/NullAudioInput.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace ks {

void NullAudioInput::play(const std::vector<float>& samples, int sampleRate) {
    const std::lock_guard lock(mutex_);
    if (openRate_ <= 0 || sampleRate <= 0) {
        return;
    }
    // Linear interpolation is enough for a test signal.
    const double step = static_cast<double>(sampleRate) / openRate_;
    // From 22050 Hz into an open rate of 44100 the step is 0.5: 100 samples become 200, and output
    // 3 reads position 1.5, halfway between samples 1 and 2.
    const auto count = static_cast<std::size_t>(static_cast<double>(samples.size()) / step);
    // Mixing starts at due_, so samples already released but not yet read stay as they are.
    queued_.resize(std::max(queued_.size(), due_ + count), 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * step;
        const auto index = static_cast<std::size_t>(at);
        // The last sample has no successor and is held instead.
        const float next = index + 1 < samples.size() ? samples[index + 1] : samples[index];
        const auto weight = static_cast<float>(at - static_cast<double>(index));
        queued_[due_ + i] += samples[index] + (next - samples[index]) * weight;
    }
}

std::vector<float> NullAudioInput::capture(const std::vector<float>& samples, int sampleRate,
                                           int rate) {
    NullAudioInput input;
    input.open("", rate);
    input.play(samples, sampleRate);
    input.advance(static_cast<double>(samples.size()) / sampleRate + 1.0);
    std::vector<float> captured;
    input.read(captured);
    return captured;
}

void NullAudioInput::advance(double seconds) {
    const std::lock_guard lock(mutex_);
    if (openRate_ <= 0 || seconds <= 0.0) {
        return;
    }
    // At 16000 Hz a frame of 1/60 s is 266.67 samples: 266 are released and the rest is carried,
    // so the next frame releases 267.
    const double samples = seconds * openRate_ + dueRemainder_;
    const double whole = std::floor(samples);
    dueRemainder_ = samples - whole;
    // Time beyond the queue's end is not saved up, or a later recording would be released early.
    due_ = std::min(queued_.size(), due_ + static_cast<std::size_t>(whole));
}

void NullAudioInput::setPresent(bool present) {
    const std::lock_guard lock(mutex_);
    present_ = present;
}

std::size_t NullAudioInput::pending() const {
    const std::lock_guard lock(mutex_);
    return queued_.size() - due_;
}

std::vector<std::string> NullAudioInput::devices() {
    const std::lock_guard lock(mutex_);
    return present_ ? std::vector<std::string>{deviceName} : std::vector<std::string>{};
}

bool NullAudioInput::isConnected() const {
    const std::lock_guard lock(mutex_);
    return present_ && openRate_ > 0;
}

bool NullAudioInput::openDevice(const std::string& device, int sampleRate) {
    const std::lock_guard lock(mutex_);
    if (!present_ || (!device.empty() && device != deviceName)) {
        Log::info("no microphone: cannot open the capture device ",
                  device.empty() ? std::string("(default)") : device);
        return false;
    }
    openRate_ = sampleRate;
    queued_.clear();
    due_ = 0;
    dueRemainder_ = 0.0;
    return true;
}

void NullAudioInput::closeDevice() {
    const std::lock_guard lock(mutex_);
    openRate_ = 0;
    queued_.clear();
    due_ = 0;
}

void NullAudioInput::capture(std::vector<float>& out) {
    const std::lock_guard lock(mutex_);
    out.insert(out.end(), queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(due_));
    // Both the queue and the mark shrink by the same amount, so pending() does not change.
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(due_));
    due_ = 0;
}

} // namespace ks

#pragma once

#include "platform/AudioInput.h"

#include <mutex>
#include <string>
#include <vector>

namespace ks {

// A microphone without hardware for tests and the script runner: it plays
// recorded samples in, in frame time. advance() on the frame loop releases
// what is due; a reader then takes it. Its one device can be unplugged.
class NullAudioInput final : public AudioInput {
public:
    static constexpr const char* deviceName = "Null capture";

    // Plays the samples (mono, at their rate) in from now on, mixed with what
    // is still playing; they are resampled to the open rate. Ignored while
    // closed.
    void play(const std::vector<float>& samples, int sampleRate);
    // On the frame loop: the time passed since the last call.
    void advance(double seconds);
    // A whole recording (mono, at its rate) as this input hands it at
    // `rate`, with a second of silence after it.
    static std::vector<float> capture(const std::vector<float>& samples, int sampleRate, int rate);
    // Whether the device is there: while it is not, it lists no device,
    // cannot open and an open one reports itself gone.
    void setPresent(bool present);
    // What was played in and is not yet due, in samples at the open rate.
    std::size_t pending() const;

    std::vector<std::string> devices() override;
    bool isConnected() const override;

protected:
    bool openDevice(const std::string& device, int sampleRate) override;
    void closeDevice() override;
    void capture(std::vector<float>& out) override;

private:
    mutable std::mutex mutex_;
    bool present_ = true;
    int openRate_ = 0;
    std::vector<float> queued_;
    std::size_t due_ = 0;
    // The fraction of a sample due and not yet released.
    double dueRemainder_ = 0.0;
};

} // namespace ks

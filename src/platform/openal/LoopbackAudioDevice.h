#pragma once

#include "platform/Audio.h"
#include "platform/openal/OpenAlContext.h"

#include <memory>
#include <vector>

namespace ks {

// The OpenAL mix rendered into memory instead of a sound card: stereo float
// samples at 44.1 kHz, made only when asked for. Serves headless runs, WAV
// recording and tests; it needs no sound device.
class LoopbackAudioDevice final : public AudioDevice {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    // Throws when OpenAL has no loopback rendering.
    LoopbackAudioDevice();

    std::unique_ptr<Voice> createVoice(std::string label) override;

    // Mixes the next frames of every playing voice: interleaved left, right.
    std::vector<float> render(int frameCount);
    std::vector<float> renderSeconds(double seconds);
    // Sample buffers held for clips that still exist.
    std::size_t bufferCount() { return context_->bufferCount(); }

private:
    std::shared_ptr<OpenAlContext> context_;
};

} // namespace ks

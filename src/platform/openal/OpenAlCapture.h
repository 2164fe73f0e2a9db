#pragma once

#include "platform/AudioInput.h"

#include <AL/alc.h>

#include <string>
#include <vector>

namespace ks {

// A microphone through OpenAL Soft's capture extension, as 16-bit mono. Its
// ring holds half a second, so a reader that comes at least that often loses
// nothing.
class OpenAlCapture final : public AudioInput {
public:
    OpenAlCapture() = default;
    OpenAlCapture(const OpenAlCapture&) = delete;
    OpenAlCapture& operator=(const OpenAlCapture&) = delete;
    ~OpenAlCapture() override { close(); }

    std::vector<std::string> devices() override;
    bool isConnected() const override;

protected:
    bool openDevice(const std::string& device, int sampleRate) override;
    void closeDevice() override;
    void capture(std::vector<float>& out) override;

private:
    ALCdevice* device_ = nullptr;
    std::vector<short> buffer_;
};

} // namespace ks

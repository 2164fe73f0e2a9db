/*
 * Records from an OpenAL capture device. Opening starts the recording into OpenAL's ring at once,
 * and each capture() empties what has gathered there and appends it as floats. A null device_
 * means closed.
 */
#include "platform/openal/OpenAlCapture.h"

#include "platform/Log.h"

#include <AL/al.h>
#include <AL/alext.h>

namespace ks {

std::vector<std::string> OpenAlCapture::devices() {
    std::vector<std::string> names;
    // A list of names, each ended by a 0, the list by another.
    const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // For "A", 0, "Bc", 0, 0 the pointer moves by 2, then by 3, and stops on the final 0. A null
    // list gives no names.
    for (const ALCchar* name = list; name && *name; name += names.back().size() + 1) {
        names.emplace_back(name);
    }
    return names;
}

bool OpenAlCapture::isConnected() const {
    if (!device_) {
        return false;
    }
    // Without this extension a lost device cannot be noticed, so an open one counts as connected.
    if (!alcIsExtensionPresent(device_, "ALC_EXT_disconnect")) {
        return true;
    }
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected == ALC_TRUE;
}

bool OpenAlCapture::openDevice(const std::string& device, int sampleRate) {
    // At 16000 Hz this is 8000 frames.
    const ALCsizei ringFrames = sampleRate / 2;
    device_ = alcCaptureOpenDevice(device.empty() ? nullptr : device.c_str(),
                                   static_cast<ALCuint>(sampleRate), AL_FORMAT_MONO16, ringFrames);
    if (!device_) {
        Log::info("no microphone: cannot open the capture device ",
                  device.empty() ? std::string("(default)") : device);
        return false;
    }
    alcCaptureStart(device_);
    return true;
}

void OpenAlCapture::closeDevice() {
    alcCaptureStop(device_);
    alcCaptureCloseDevice(device_);
    device_ = nullptr;
}

void OpenAlCapture::capture(std::vector<float>& out) {
    ALCint available = 0;
    // Asking for more samples than are available is an error in OpenAL, so the count comes first.
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
    if (available <= 0) {
        return;
    }
    buffer_.resize(static_cast<std::size_t>(available));
    alcCaptureSamples(device_, buffer_.data(), available);
    for (const short sample : buffer_) {
        // Maps -32768 to -1.0 and 16384 to 0.5; the top value, 32767, stays just below 1.0.
        out.push_back(static_cast<float>(sample) / 32768.0f);
    }
}

} // namespace ks

#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ks {

// A microphone: mono samples in [-1, 1] at the rate it was opened with, and
// how loud they are. The samples stay in memory: nothing here writes or
// sends them. Devices come and go: devices() looks again at every call, and
// an open device that was unplugged says so through isConnected().
class AudioInput {
public:
    virtual ~AudioInput() = default;

    // The capture devices present now.
    virtual std::vector<std::string> devices() = 0;
    // Opens the default device (an empty name) or the named one, closing the
    // one open before. False, with a log line, when it cannot.
    bool open(const std::string& device, int sampleRate);
    void close();
    bool isOpen() const { return sampleRate_.load() > 0; }
    // Zero while closed.
    int sampleRate() const { return sampleRate_.load(); }
    // False once the open device has gone away.
    virtual bool isConnected() const = 0;

    // From one thread at a time (a listener's worker): appends what was
    // captured since the last read; returns how many samples it added.
    std::size_t read(std::vector<float>& out);
    // The loudness of the last samples read, as their root mean square in
    // [0, 1]; any thread.
    float level() const { return level_.load(); }

protected:
    // Called with the device lock held, so a read never meets a close.
    virtual bool openDevice(const std::string& device, int sampleRate) = 0;
    virtual void closeDevice() = 0;
    virtual void capture(std::vector<float>& out) = 0;

private:
    std::mutex deviceMutex_;
    std::atomic<int> sampleRate_ = 0;
    std::atomic<float> level_ = 0.0f;
};

} // namespace ks

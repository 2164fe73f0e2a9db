#pragma once

#include "support/ProcessGuard.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ks::test {

// The test's own PulseAudio, on a null sink, run as the test's user with a
// runtime folder of its own: nothing of the machine's sound is touched.
class SoundServer {
public:
    static constexpr const char* sink = "keysprout_test";

    // Starts it under `folder`; whyNot() says why, when it cannot.
    explicit SoundServer(const std::string& folder);
    bool running() const { return whyNot_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    // What a client needs to play on the sink through OpenAL Soft.
    std::map<std::string, std::string> clientEnvironment() const;
    // pactl's answer to `arguments`, e.g. "list sink-inputs".
    std::string pactl(const std::string& arguments) const;
    // How long the streams playing now wait at the server: their "Buffer
    // Latency" and "Sink Latency" lines.
    std::string streamLatencies() const;

private:
    std::string folder_;
    std::unique_ptr<ProcessGuard> server_;
    std::string whyNot_;
};

// The sink's monitor as parec delivers it, mono float at `sampleRate`, each
// block stamped with the steady clock when it arrived: a sample's time is its
// block's arrival less what follows it in the block, so the time a sample was
// played at the sink, give or take parec's short delivery.
class SinkRecorder {
public:
    static constexpr int sampleRate = 44100;
    using Clock = std::chrono::steady_clock;

    explicit SinkRecorder(const SoundServer& server);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // Waits until audio flows; false when none came within `seconds`.
    bool waitForAudio(double seconds);
    // Ends the recording; what came so far stays.
    void stop();
    std::vector<float> samples() const;
    Clock::time_point timeOf(std::size_t sample) const;
    // The first sample played at or after `time`.
    std::size_t sampleAt(Clock::time_point time) const;
    // The first sample louder than `threshold` within a second after `time`.
    std::optional<std::size_t> firstSoundAfter(Clock::time_point time, float threshold) const;

private:
    struct Block {
        std::size_t end;
        Clock::time_point arrived;
    };
    void read();

    std::unique_ptr<ProcessGuard> parec_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<Block> blocks_;
};

// Milliseconds as "a b c (median m)".
std::string latencySummary(std::vector<double> milliseconds);

} // namespace ks::test

/*
 * Runs a PulseAudio server with a null sink and records what is played on it, so that a test can
 * tell when a sound came out. The recorder's thread reads parec's pipe and appends samples and
 * block stamps under mutex_; the query methods take the same lock from the test's thread. Looking
 * for a sound goes from a time to a sample index through sampleAt(), which searches over timeOf(),
 * and then along the samples to the first loud one.
 */
#include "support/SoundServer.h"

#include "support/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace ks::test {

namespace {

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Steps back from the end one line break at a time: for "a\nb\nc" and a count of 2 it passes index
// 3, stops at index 1 and returns "b\nc". When the breaks run out, the whole text is returned.
std::string lastLines(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    for (std::size_t i = 0; i < count && at != std::string::npos && at > 0; ++i) {
        at = text.rfind('\n', at - 1);
    }
    return at == std::string::npos ? text : text.substr(at + 1);
}

} // namespace

SoundServer::SoundServer(const std::string& folder) : folder_(folder) {
    for (const char* program : {"pulseaudio", "parec", "pactl"}) {
        if (!onPath(program)) {
            whyNot_ = std::string(program) + " is not installed (scripts/install-deps installs it)";
            return;
        }
    }
    std::filesystem::create_directories(folder_ + "/runtime");
    // A runtime directory in XDG_RUNTIME_DIR must be open to its owner alone.
    std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all);
    auto environment = clientEnvironment();
    server_ = std::make_unique<ProcessGuard>(ProcessGuard::Options{
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
         "module-native-protocol-unix", "-L", std::string("module-null-sink sink_name=") + sink},
        environment,
        folder_ + "/pulseaudio.log"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (server_->ended()) {
            whyNot_ = "PulseAudio ended at its start: " + lastLines(server_->output(), 3);
            return;
        }
        // The process runs before its sink exists, so the server counts as ready only once the
        // sink is listed.
        if (pactl("list short sinks").find(sink) != std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    whyNot_ = "PulseAudio gave no sink within 10 s: " + lastLines(server_->output(), 3);
}

// The server is started with this environment too, so the socket it makes under the runtime folder
// is the one PULSE_SERVER names.
std::map<std::string, std::string> SoundServer::clientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", folder_ + "/runtime"},
            {"HOME", folder_},
            {"PULSE_SERVER", "unix:" + folder_ + "/runtime/pulse/native"},
            {"PULSE_SINK", sink},
            {"ALSOFT_DRIVERS", "pulse"}};
}

std::string SoundServer::pactl(const std::string& arguments) const {
    return commandOutput(clientEnvironment(), "pactl " + arguments + " 2>&1");
}

std::string SoundServer::streamLatencies() const {
    std::istringstream lines(pactl("list sink-inputs"));
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        // Matches both the buffer's and the sink's latency line of each stream; the indentation is
        // cut off.
        if (line.find("Latency:") != std::string::npos) {
            found += line.substr(line.find_first_not_of(" \t")) + "\n";
        }
    }
    return found;
}

SinkRecorder::SinkRecorder(const SoundServer& server)
    : parec_(std::make_unique<ProcessGuard>(ProcessGuard::Options{
          {"parec", "-d", std::string(SoundServer::sink) + ".monitor", "--raw",
           "--format=float32le", "--rate=" + std::to_string(sampleRate), "--channels=1",
           "--latency-msec=2"},
          server.clientEnvironment(),
          {}})) {
    // Started in the body because mutex_, samples_ and blocks_ are declared after reader_: a
    // thread started in the initialiser list could use them before they exist.
    reader_ = std::thread([this] { read(); });
}

SinkRecorder::~SinkRecorder() {
    stop();
}

void SinkRecorder::stop() {
    // parec must end first: that closes the write end of the pipe, read() gets its end of file and
    // the thread returns. Joining before that would wait without end. A second call, as from the
    // destructor after an explicit stop(), finds nothing to join.
    parec_->stop();
    if (reader_.joinable()) {
        reader_.join();
    }
}

void SinkRecorder::read() {
    std::vector<char> buffer(4096);
    std::size_t carried = 0;
    for (;;) {
        // A read may end in the middle of a float, so the rest is kept at the front of the buffer
        // for the next round: 4095 bytes give 1023 samples and carry 3 bytes. At most 3 bytes are
        // carried, so there is always room to read into.
        const ssize_t count =
            ::read(parec_->pipe(), buffer.data() + carried, buffer.size() - carried);
        if (count <= 0) {
            return;
        }
        // Stamped before the lock is taken, so that waiting for a query to finish does not make
        // the block look later.
        const auto arrived = Clock::now();
        const std::size_t bytes = carried + static_cast<std::size_t>(count);
        const std::size_t whole = bytes / sizeof(float);
        {
            const std::lock_guard lock(mutex_);
            const std::size_t first = samples_.size();
            samples_.resize(first + whole);
            std::memcpy(samples_.data() + first, buffer.data(), whole * sizeof(float));
            // A block stores the index one past its last sample; its start is the end of the block
            // before it.
            blocks_.push_back({samples_.size(), arrived});
        }
        carried = bytes - whole * sizeof(float);
        std::memmove(buffer.data(), buffer.data() + whole * sizeof(float), carried);
    }
}

bool SinkRecorder::waitForAudio(double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        {
            const std::lock_guard lock(mutex_);
            if (!samples_.empty()) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<float> SinkRecorder::samples() const {
    const std::lock_guard lock(mutex_);
    return samples_;
}

// Finds the first block that ends after the sample and counts back from its arrival. In a first
// block of 441 samples, sample 0 lies 441 / 44100 s, or 10 ms, before the arrival. An index past
// the recording is reckoned forward from the last block. At least one block must have arrived.
SinkRecorder::Clock::time_point SinkRecorder::timeOf(std::size_t sample) const {
    const std::lock_guard lock(mutex_);
    const auto block = std::lower_bound(blocks_.begin(), blocks_.end(), sample + 1,
                                        [](const Block& b, std::size_t s) { return b.end < s; });
    const Block& holder = block == blocks_.end() ? blocks_.back() : *block;
    const double after = static_cast<double>(holder.end) - static_cast<double>(sample);
    return holder.arrived - std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(after / sampleRate));
}

std::size_t SinkRecorder::sampleAt(Clock::time_point time) const {
    std::size_t low = 0;
    // The size is taken once, so samples that arrive during the search are left out. An empty
    // recording gives 0 without calling timeOf(), and a time later than every sample gives the
    // size.
    std::size_t high = samples().size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (timeOf(middle) < time) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::optional<std::size_t> SinkRecorder::firstSoundAfter(Clock::time_point time,
                                                         float threshold) const {
    const std::vector<float> all = samples();
    const std::size_t from = sampleAt(time);
    // One second is sampleRate samples. The copy was made before sampleAt() looked, so `from` may
    // already lie past its end; the loop then does not run.
    const std::size_t end = std::min(all.size(), from + sampleRate);
    for (std::size_t i = from; i < end; ++i) {
        if (std::abs(all[i]) > threshold) {
            return i;
        }
    }
    return std::nullopt;
}

std::string latencySummary(std::vector<double> milliseconds) {
    std::ostringstream text;
    for (const double ms : milliseconds) {
        text << std::lround(ms) << ' ';
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    if (!milliseconds.empty()) {
        // The values above are printed in the order given, before the sort. For an even count this
        // takes the upper of the middle two: 10, 20, 30, 40 give 30.
        text << "(median " << std::lround(milliseconds[milliseconds.size() / 2]) << ")";
    }
    return text.str();
}

} // namespace ks::test

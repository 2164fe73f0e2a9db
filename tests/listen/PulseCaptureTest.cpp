#include "data/Pitch.h"
#include "listen/ListenClips.h"
#include "listen/MicrophoneListener.h"
#include "platform/openal/OpenAlCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace ks {
namespace {

// A sound server of the test's own: a PulseAudio user daemon on a runtime
// folder of its own, with a null sink whose monitor is the microphone.
// Stopped by its destructor, also when a check fails.
class PulseDaemon {
public:
    explicit PulseDaemon(const std::string& runtimeDir) : runtimeDir_(runtimeDir) {
        ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--disable-shm=yes", "-L", "module-native-protocol-unix",
                     "-L", "module-null-sink sink_name=ks_listen", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 50 && !ready(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;
    ~PulseDaemon() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool ready() const { return pid_ > 0 && std::system("pactl info >/dev/null 2>&1") == 0; }
    // Plays the file into the null sink; returns at once.
    void play(const std::string& path) const {
        const std::string command = "paplay --device=ks_listen '" + path + "' &";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

private:
    std::string runtimeDir_;
    pid_t pid_ = -1;
};

TEST(PulseCapture, HearsAMelodyPlayedIntoARealCaptureDevice) {
    if (std::system("command -v pulseaudio >/dev/null && command -v paplay >/dev/null") != 0) {
        GTEST_SKIP() << "skipped: pulseaudio and paplay are not installed";
    }
    test::TempDir runtime;
    PulseDaemon daemon(runtime.path());
    if (!daemon.ready()) {
        GTEST_SKIP() << "skipped: a PulseAudio user daemon could not start here";
    }
    // OpenAL Soft reads its back ends at the first device it opens.
    ::setenv("ALSOFT_DRIVERS", "pulse", 1);
    OpenAlCapture capture;
    std::string monitor;
    for (const std::string& device : capture.devices()) {
        if (device.find("Monitor") != std::string::npos) {
            monitor = device;
        }
    }
    if (monitor.empty()) {
        GTEST_SKIP() << "skipped: OpenAL Soft lists no PulseAudio monitor source";
    }
    ASSERT_TRUE(capture.open(monitor, MicrophoneListener::sampleRate));
    MicrophoneListener listener(capture, MicrophoneListener::Pace::Realtime);
    const std::string clip = "repeated-timgm-room";
    daemon.play(test::clipPath(clip));
    std::vector<DetectedNote> heard;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(7);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        for (const DetectedNote& note : listener.poll()) {
            heard.push_back(note);
        }
    }
    EXPECT_TRUE(capture.isConnected());
    // The stream starts when the capture does, not with the file: compare
    // the notes in order, not their times.
    std::vector<std::string> names;
    for (const DetectedNote& note : heard) {
        names.push_back(Pitch::fromMidi(note.midiNote)->nameText());
    }
    std::vector<std::string> struck;
    for (const test::StruckNote& note : test::truthOf(clip)) {
        struck.push_back(note.name);
    }
    EXPECT_GE(names.size(), struck.size() * 8 / 10);
    // The longest run of heard notes in the order struck, missing ones skipped.
    std::vector<std::vector<std::size_t>> common(names.size() + 1,
                                                 std::vector<std::size_t>(struck.size() + 1));
    for (std::size_t i = 1; i <= names.size(); ++i) {
        for (std::size_t j = 1; j <= struck.size(); ++j) {
            common[i][j] = names[i - 1] == struck[j - 1]
                               ? common[i - 1][j - 1] + 1
                               : std::max(common[i - 1][j], common[i][j - 1]);
        }
    }
    const std::size_t inOrder = common[names.size()][struck.size()];
    EXPECT_GE(inOrder, struck.size() * 8 / 10) << ::testing::PrintToString(names);
}

} // namespace
} // namespace ks

/*
 * Plays notes on a JACK MIDI port and follows them through the running app, either to its answers
 * or to recorded sound. Each test starts a JACK server in a temporary folder, opens a Keyboard
 * port, runs the app as a ScriptedApp and waits for the connection before the first note. One test
 * reads voice lines and key colours while the keyboard goes and comes back; the other measures the
 * time from note to sound at the sink. A test is skipped when a server it needs does not run.
 */
#include "support/JackServer.h"
#include "support/ScriptedApp.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"

#include <RtMidi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ks {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr const char* keyboardClient = "Stage Piano";
constexpr const char* keyboardPort = "keys";
// JACK names a port as client:port, so this is "Stage Piano:keys", the name waitForConnection is
// given.
const std::string keyboard = std::string(keyboardClient) + ":" + keyboardPort;
// Ends of the answers to a color query: green while the key is held, ivory once it is let go. The
// leading space joins them to the key's name.
constexpr const char* green = " 0,1,0,1";
constexpr const char* ivory = " 0.97,0.97,0.95,1";

// A MIDI keyboard as JACK shows one: an output port of its own client.
class Keyboard {
public:
    // The port lives as long as this object, so destroying a Keyboard is how the test unplugs it.
    Keyboard() : out_(RtMidi::UNIX_JACK, keyboardClient) { out_.openVirtualPort(keyboardPort); }
    // The time is taken before sending, so a latency measured from it includes the send itself.
    Clock::time_point noteOn(int note, int velocity) {
        const auto now = Clock::now();
        send({0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)});
        return now;
    }
    void noteOff(int note) { send({0x80, static_cast<unsigned char>(note), 0}); }

private:
    void send(std::vector<unsigned char> message) { out_.sendMessage(&message); }
    RtMidiOut out_;
};

// The "= ..." answers of the script's queries, in order.
std::vector<std::string> answers(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("= ")) {
            found.push_back(line.substr(2));
        }
    }
    return found;
}

class JackMidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        jack_ = std::make_unique<test::JackServer>(folder_.path());
        if (!jack_->running()) {
            // Skipping returns from here, and the test body does not run. TearDown still does, so
            // it must cope with variables that were never set.
            GTEST_SKIP() << "no JACK server for this test: " << jack_->whyNot();
        }
        // The test's own keyboard finds the server as the app does.
        for (const auto& [name, value] : jack_->clientEnvironment()) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] :
             jack_ ? jack_->clientEnvironment() : std::map<std::string, std::string>{}) {
            ::unsetenv(name.c_str());
        }
    }

    // With a sound server, the app plays on it; else on the loopback mix.
    std::unique_ptr<test::ScriptedApp> startApp(const test::SoundServer* sound = nullptr) {
        std::vector<std::string> arguments = {"--midi-in", "device", "--trace-voices"};
        auto environment = jack_->clientEnvironment();
        if (sound) {
            arguments.insert(arguments.end(), {"--audio-out", "device"});
            // merge adds just the names not yet present, so on a clash JACK's value stays.
            environment.merge(sound->clientEnvironment());
        }
        return std::make_unique<test::ScriptedApp>(KS_APP_BIN, folder_.path(), arguments,
                                                   environment);
    }
    // The app runs its frames for `seconds` while the keyboard does `play`,
    // and then waits for its next line.
    template <typename Play> static void during(test::ScriptedApp& app, double seconds, Play play) {
        // The deadline counts from the time send returns, not from the end of play, so pauses
        // inside play cost nothing extra: 2.0 seconds end 2.3 seconds after that time. A play that
        // runs longer gets no further wait.
        const auto end =
            app.send("run " + std::to_string(seconds)) +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) +
            300ms;
        play();
        std::this_thread::sleep_until(end);
    }

    // Declared before jack_ and so destroyed after it, since the server is given this folder.
    test::TempDir folder_;
    std::unique_ptr<test::JackServer> jack_;
};

TEST_F(JackMidiTest, AKeyboardOnAJackPortIsJudgedLoudAsStruckAndLetsGoWhenItGoes) {
    const std::string music = folder_.file("three.msc");
    std::filesystem::copy_file(KS_SOURCE_DIR "/tests/scenarios/fixtures/music/three.msc", music);
    // Held by pointer so that the test can destroy it and create it again while the app runs.
    auto keys = std::make_unique<Keyboard>();
    auto app = startApp();
    ASSERT_TRUE(app->running()) << app->output();
    ASSERT_TRUE(jack_->waitForConnection(keyboard, 5.0)) << "the app never listened to the port";

    // A lesson: the demonstration plays C4, then a wrong D4 softly, and the
    // right C4 at full velocity.
    app->send("lesson " + music + " " + folder_.file("three.msm") + " \"Test  Three notes\"");
    during(*app, 2.5, [] {});
    app->send("active midiIndicator");
    during(*app, 2.0, [&] {
        // Loudness is the velocity as a share of 127: 64 / 127 gives the 0.503937 expected for D4
        // below, and 127 gives 1.
        keys->noteOn(62, 64);
        std::this_thread::sleep_for(200ms);
        keys->noteOff(62);
        std::this_thread::sleep_for(200ms);
        keys->noteOn(60, 127);
        std::this_thread::sleep_for(200ms);
        keys->noteOff(60);
    });

    // Free play: E4 held while the keyboard goes away is let go.
    // The note comes once the screen is up: the app reads its lines on its own time.
    app->send("screen FreePlay");
    during(*app, 0.5, [] {});
    // No note-off follows, so it is the loss of the port that must turn the key back to ivory.
    during(*app, 1.0, [&] { keys->noteOn(64, 100); });
    app->send("color uiPiano/16");
    during(*app, 1.5, [&] { keys.reset(); });
    app->send("color uiPiano/16");
    app->send("active midiIndicator");

    // Back again after the app saw it go: picked up, and plays.
    during(*app, 4.5, [&] {
        keys = std::make_unique<Keyboard>();
        EXPECT_TRUE(jack_->waitForConnection(keyboard, 4.0)) << "the port that came back was not";
        // G4 gets no note-off: the next step takes the port away while it is held.
        keys->noteOn(67, 100);
    });
    app->send("color uiPiano/19");
    app->send("active midiIndicator");

    // Gone and back under the same name before the app looks again: G4 is
    // let go, and the new port is listened to.
    during(*app, 4.5, [&] {
        keys.reset();
        keys = std::make_unique<Keyboard>();
        EXPECT_TRUE(jack_->waitForConnection(keyboard, 4.0)) << "the port plugged in again was not";
        keys->noteOn(69, 100);
    });
    app->send("color uiPiano/19");
    app->send("color uiPiano/21");
    during(*app, 0.3, [&] { keys->noteOff(69); });

    EXPECT_EQ(app->finish(), 0) << app->output();
    const std::string output = app->output();
    EXPECT_THAT(output, HasSubstr("MIDI input through JACK"));
    EXPECT_THAT(output, HasSubstr("V play D4 0.503937 ")) << output;
    EXPECT_THAT(output, HasSubstr("V play C4 1 1")) << output;
    EXPECT_THAT(output, HasSubstr("I currProgress=2")) << output;
    // Key n of uiPiano is MIDI note 48 + n: 64 is key 16, 67 is key 19 and 69 is key 21.
    const std::string e4 = "color uiPiano/16", g4 = "color uiPiano/19", a4 = "color uiPiano/21";
    // One answer per query, in the order sent, so an added query needs its answer here.
    EXPECT_THAT(answers(output), ElementsAre("active midiIndicator true", e4 + green, e4 + ivory,
                                             "active midiIndicator false", g4 + green,
                                             "active midiIndicator true", g4 + ivory, a4 + green))
        << output;
}

TEST_F(JackMidiTest, NoteOnAtTheJackPortToSoundAtTheSink) {
    test::SoundServer sound(folder_.file("pulse"));
    if (!sound.running()) {
        GTEST_SKIP() << "no sound server for this test: " << sound.whyNot();
    }
    test::SinkRecorder recorder(sound);
    ASSERT_TRUE(recorder.waitForAudio(5.0)) << "the sink's monitor gave nothing to parec";
    Keyboard keys;
    auto app = startApp(&sound);
    ASSERT_TRUE(app->running()) << app->output();
    ASSERT_TRUE(jack_->waitForConnection(keyboard, 5.0)) << "the app never listened to the port";
    app->send("screen FreePlay");
    const int notes[] = {60, 64, 67, 69, 71, 62, 65};
    // Seven notes of 1.5 seconds (200 ms held, 1300 ms after) and one second of lead give 11.5
    // seconds.
    app->send("run " + std::to_string(std::size(notes) * 1.5 + 1.0));
    std::this_thread::sleep_for(1s);
    std::vector<Clock::time_point> struck;
    std::string streams;
    for (const int note : notes) {
        struck.push_back(keys.noteOn(note, 100));
        std::this_thread::sleep_for(200ms);
        if (streams.empty()) {
            streams = sound.streamLatencies();
        }
        keys.noteOff(note);
        std::this_thread::sleep_for(1300ms);
    }
    EXPECT_EQ(app->finish(), 0) << app->output();
    recorder.stop();

    std::vector<double> latencies;
    for (std::size_t i = 0; i < struck.size(); ++i) {
        // The pause between notes matters here: a tail still above the 0.01 threshold would pass
        // for the onset of the next note.
        const auto onset = recorder.firstSoundAfter(struck[i], 0.01f);
        ASSERT_TRUE(onset) << "MIDI note " << notes[i] << " was not heard at the sink";
        latencies.push_back(
            std::chrono::duration<double, std::milli>(recorder.timeOf(*onset) - struck[i]).count());
    }
    const std::string log = app->output();
    const auto line = log.find("Sound output");
    // The latencies are printed and not held against a limit.
    std::cout << log.substr(line, log.find('\n', line) - line) << '\n'
              << "MIDI note-on at the JACK port to sound at the sink, ms: "
              << test::latencySummary(latencies) << '\n'
              << "the app's stream at the server while a note played:\n"
              << streams;
}

} // namespace
} // namespace ks

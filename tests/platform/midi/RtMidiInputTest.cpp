/*
 * Checks the MIDI input at three levels: decoding single messages, running on a machine without a
 * sequencer, and hearing notes that another program sends through a real ALSA port. The last two
 * need opposite machines, so each skips itself where it does not apply. For the real port, a small
 * MIDI file is written and played by aplaymidi on a second thread, while the test runs frames and
 * gathers the events that come in.
 */
#include "platform/midi/RtMidiInput.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "support/HeadlessEngine.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ks {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;

TEST(RtMidiInputDecode, NotesOnAnyChannelAndNothingElse) {
    using Bytes = std::vector<unsigned char>;
    // The upper half of the first byte gives the kind of message and the lower half the channel,
    // so 0x90 and 0x9F are both note on. A message without an event, the empty one included, must
    // give nullopt.
    const struct {
        Bytes message;
        std::optional<MidiEvent> event;
    } cases[] = {
        {{0x90, 60, 100}, MidiEvent::noteOn(60, 100)},
        {{0x9F, 21, 1}, MidiEvent::noteOn(21, 1)}, // channel 16
        {{0x90, 60, 0}, MidiEvent::noteOff(60)},   // the usual note off
        {{0x80, 60, 64}, MidiEvent::noteOff(60)},  // release velocity is dropped
        {{0x85, 127, 0}, MidiEvent::noteOff(127)},
        {{0xB0, 64, 127}, std::nullopt}, // sustain pedal
        {{0xE0, 0, 64}, std::nullopt},   // pitch bend
        {{0xC0, 5}, std::nullopt},       // program change
        {{0x90, 60}, std::nullopt},      // cut short
        {{0xF8}, std::nullopt},          // clock
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RtMidiInput::decode(c.message), c.event) << int(c.message.size());
    }
}

bool hasSequencer() {
    return std::filesystem::exists("/dev/snd/seq");
}

TEST(RtMidiInputTest, WithoutASequencerSaysSoOnceAndHasNoDevices) {
    if (hasSequencer()) {
        GTEST_SKIP() << "this machine has an ALSA sequencer (/dev/snd/seq)";
    }
    // Nor a JACK server: none runs under this name.
    ::setenv("JACK_DEFAULT_SERVER", ("keysprout-none-" + std::to_string(::getpid())).c_str(), 1);
    LogCapture log;
    test::HeadlessEngine headless;
    headless.engine().setMidi(std::make_shared<RtMidiInput>());
    // Several frames, so that a message repeated in each of them would break the count of one
    // below.
    headless.frames(3);
    ::unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_TRUE(headless.engine().midi().devices().empty());
    EXPECT_TRUE(headless.engine().midi().events().empty());
    ASSERT_THAT(log.infos(), SizeIs(1));
    EXPECT_THAT(log.infos().front(), HasSubstr("No MIDI input"));
    EXPECT_TRUE(log.errors().empty());
}

// A standard MIDI file of one track: middle C struck at velocity 100 and
// lifted a beat later.
void writeMiddleC(const std::string& path) {
    const unsigned char bytes[] = {
        'M',  'T',  'h',  'd', 0, 0, 0, 6,  0,    0,    0,  1,   0,    96, // format 0, 96 a beat
        'M',  'T',  'r',  'k', 0, 0, 0, 12, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, // notes
        0x00, 0xFF, 0x2F, 0x00};                                                    // end of track
    // The size is passed because the data contains zero bytes, and binary mode keeps them all as
    // they are. The unnamed stream closes at the end of the statement, so the file is complete
    // before it is played.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Returns what a shell command printed, once it has ended. A command that could not be started
// gives an empty text, just like one that printed nothing.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

// The "Midi Through" port's client:port, as aplaymidi lists it; empty without one.
std::string throughPort() {
    // Error output is dropped: without aplaymidi the list is empty and the test is skipped.
    const std::string list = run("aplaymidi -l 2>/dev/null");
    const auto at = list.find("Midi Through");
    if (at == std::string::npos) {
        return "";
    }
    // Goes back from the name to the start of its line, then takes the first word there: " 14:0
    // Midi Through" gives "14:0". When the name is on the first line there is no line break before
    // it, and the line starts at 0.
    const auto lineStart = list.rfind('\n', at);
    const std::string line = list.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    return line.substr(line.find_first_not_of(' '),
                       line.find(' ', line.find_first_not_of(' ')) - line.find_first_not_of(' '));
}

TEST(RtMidiInputTest, NotesSentThroughARealPortArriveOnTheFrameLoop) {
    // Loading the module may fail, for want of rights for instance; the result is ignored because
    // the check below decides.
    std::system("modprobe snd-seq-dummy >/dev/null 2>&1");
    if (!hasSequencer()) {
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing, and "
                        "modprobe snd-seq-dummy could not load one)";
    }
    const std::string port = throughPort();
    if (port.empty()) {
        GTEST_SKIP() << "the ALSA sequencer has no Midi Through port (snd-seq-dummy)";
    }
    test::TempDir dir;
    const std::string file = dir.file("middle-c.mid");
    writeMiddleC(file);

    test::HeadlessEngine headless;
    headless.engine().setMidi(std::make_shared<RtMidiInput>());
    // The input must be connected before the player starts, as the sequencer does not keep notes
    // for later subscribers.
    headless.frames(1);
    const Midi& midi = headless.engine().midi();
    // It passes on what it is sent, and is no instrument.
    EXPECT_THAT(midi.devices(), Not(Contains(HasSubstr("Midi Through"))));

    // aplaymidi returns only when the file has been played, so it gets a thread of its own while
    // this one runs the frames.
    std::thread player([&] { run("aplaymidi -p " + port + " " + file); });
    std::vector<MidiEvent> heard;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (heard.size() < 2 && std::chrono::steady_clock::now() < end) {
        headless.frames(1);
        for (const MidiEvent& event : midi.events()) {
            if (event.kind == MidiEvent::Kind::NoteOn || event.kind == MidiEvent::Kind::NoteOff) {
                // The port is missing from the list of devices, yet its notes are heard and carry
                // its name.
                EXPECT_THAT(event.device, HasSubstr("Midi Through"));
                heard.push_back(event);
                // The name has been checked; without it the event can be compared with the plain
                // ones below.
                heard.back().device.clear();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Joined whether or not both notes came, since destroying a thread that is still joinable ends
    // the program.
    player.join();
    EXPECT_THAT(heard, ::testing::ElementsAre(MidiEvent::noteOn(60, 100), MidiEvent::noteOff(60)));
}

} // namespace
} // namespace ks

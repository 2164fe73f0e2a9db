#include "support/CommandOutput.h"
#include "support/ScriptedApp.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace ks {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A piano heard through a real capture device: the test's own PulseAudio,
// whose null sink's monitor is the default source the app listens to, while
// the test plays recordings into the sink.
TEST(MicrophoneLesson, NotesPlayedIntoACaptureDeviceAreJudgedInALessonAsTaps) {
    test::TempDir folder;
    test::SoundServer sound(folder.file("pulse"));
    if (!sound.running()) {
        GTEST_SKIP() << "no sound server for this test: " << sound.whyNot();
    }
    if (test::commandOutput({}, "command -v paplay").empty()) {
        GTEST_SKIP() << "no paplay to play the recordings into the sound server";
    }
    sound.pactl(std::string("set-default-source ") + test::SoundServer::sink + ".monitor");
    const std::string music = folder.file("three.msc");
    std::filesystem::copy_file(KS_SOURCE_DIR "/tests/scenarios/fixtures/music/three.msc", music);
    test::ScriptedApp app(KS_APP_BIN, folder.path(), {"--mic-in", "device", "--trace-voices"},
                          sound.clientEnvironment());
    ASSERT_TRUE(app.running()) << app.output();

    // The lesson, listening chosen on its practice card (the set-up skipped);
    // its demonstration plays C4 on the loopback mix, not into the sink.
    app.send("lesson " + music + " " + folder.file("three.msm") + " \"Test  Three notes\"");
    for (const char* line : {"tap showPracticeDialog", "tap setListening", "tap closeListenSetup",
                             "tap hidePracticeDialog", "active micIndicator"}) {
        app.send(line);
    }
    app.send("run 2.5");
    std::this_thread::sleep_for(2.8s);
    // Wrong, then right, as the piano near the microphone plays them.
    app.send("run 4");
    const auto play = [&](const char* clip) {
        test::commandOutput(sound.clientEnvironment(),
                            std::string("paplay --device=") + test::SoundServer::sink + " " +
                                KS_SOURCE_DIR "/tests/scenarios/fixtures/audio/" + clip);
    };
    play("d4.flac");
    std::this_thread::sleep_for(500ms);
    play("c4.flac");
    std::this_thread::sleep_for(3s);

    EXPECT_EQ(app.finish(), 0) << app.output();
    const std::string output = app.output();
    EXPECT_THAT(output, HasSubstr("= active micIndicator true")) << output;
    // The same lines as taps of the keys would print: D4 judged wrong, C4 right.
    const auto d4 = output.find(" V play D4 ");
    ASSERT_NE(d4, std::string::npos) << output;
    const auto c4 = output.find(" V play C4 ", d4);
    ASSERT_NE(c4, std::string::npos) << output;
    EXPECT_NE(output.find(" I currProgress=2 ", c4), std::string::npos) << output;
}

} // namespace
} // namespace ks

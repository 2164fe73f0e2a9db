#include "listen/ListenSetup.h"
#include "app/AppScreens.h"
#include "app/ThreeNotePiece.h"
#include "app/screens/ScreenContext.h"
#include "listen/Microphone.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/null/NullAudioInput.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/sndfile/AudioClipLoader.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ks {
namespace {

bool saved(const LogCapture& log) {
    const auto lines = log.infos();
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.rfind("progress save", 0) == 0; });
}

// The lesson screen as the app builds it, with a microphone fed in frame time
// from the scenarios' rendered clips.
class ListenSetupTest : public ::testing::Test {
protected:
    ListenSetupTest() : headless(1.0 / 60.0) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        EventSystem::install(engine);
        microphone.input = input;
        microphone.pace = MicrophoneListener::Pace::Frames;
        context.microphone = &microphone;
        AppScreens::registerAll(engine, context);
        test::handOverThreeNotePiece(headless.dataDirectory(), "Test  Three notes");
        engine.loadScreen("Game");
        headless.frames(2);
    }

    Object& named(const std::string& name) { return *headless.engine().root().find(name); }

    void tap(const std::string& name) {
        const Vec2 middle = Layout::screenRect(named(name)).centre();
        for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            headless.engine().input().queuePointer({0, phase, middle, 0.0f});
            headless.frames(1);
        }
    }

    // Plays the clip into the microphone and runs the frames it lasts.
    void hear(const std::string& clip, double seconds) {
        const auto recorded = AudioClipLoader::load(
            std::string(KS_SOURCE_DIR) + "/tests/scenarios/fixtures/audio/" + clip + ".flac");
        input->play(recorded->samples, recorded->sampleRate);
        run(seconds);
    }

    void run(double seconds) {
        for (double end = headless.now() + seconds; headless.now() < end;) {
            input->advance(1.0 / 60.0);
            headless.frames(1);
        }
    }

    std::string message() { return named("listenSetupMessage").getComponent<Text>()->text; }
    std::string finishCaption() {
        return named("closeListenSetup").find("caption")->getComponent<Text>()->text;
    }

    // The screen, closed with the engine, closes the microphone: it goes last.
    std::shared_ptr<NullAudioInput> input = std::make_shared<NullAudioInput>();
    Microphone microphone;
    ScreenContext context;
    test::HeadlessEngine headless;
};

// The notes heard while it shows are no presses: the learner's part, played
// right, does not move the lesson on; once a C was heard, what follows it
// leaves the result shown.
TEST_F(ListenSetupTest, FirstTurnOnAsksForAnyCThenIsKeptDone) {
    run(2.7);
    tap("showPracticeDialog");
    tap("setListening");
    ASSERT_TRUE(named("listenSetupCard").activeInHierarchy());
    EXPECT_FALSE(named("practiceDialog").find("card")->activeSelf());
    EXPECT_EQ(message(), "Play any C");
    EXPECT_EQ(finishCaption(), "Skip");

    LogCapture log;
    hear("d4", 0.8);
    EXPECT_EQ(message(), "That was D4: play any C");
    EXPECT_FALSE(ListenSetup::isDone(headless.engine().settings()));
    hear("c4-e4-g4", 1.6);
    EXPECT_EQ(message().rfind("Heard C4, the piano is ", 0), 0u) << message();
    EXPECT_NE(message().find("The level is good"), std::string::npos) << message();
    EXPECT_EQ(finishCaption(), "Done");
    EXPECT_TRUE(ListenSetup::isDone(headless.engine().settings()));
    EXPECT_FALSE(saved(log)) << "the notes the set-up heard were judged";

    tap("closeListenSetup");
    EXPECT_FALSE(named("listenSetupCard").activeSelf());
    EXPECT_TRUE(named("practiceDialog").find("card")->activeSelf());
    // Turned off and on again, the app just listens: what it hears is played.
    tap("setListening");
    tap("setListening");
    EXPECT_FALSE(named("listenSetupCard").activeSelf());
    tap("hidePracticeDialog");
    hear("c4-e4-g4", 1.6);
    EXPECT_TRUE(saved(log));
}

TEST_F(ListenSetupTest, SaysWhenNothingOrOnlyNoiseCameIn) {
    tap("showPracticeDialog");
    tap("setListening");
    run(ListenSetup::patienceSeconds + 0.1);
    EXPECT_EQ(message(), "Nothing heard: is the microphone on and near the piano? Play any C");
    hear("noise", ListenSetup::patienceSeconds);
    EXPECT_EQ(message(), "Only noise heard: move the microphone nearer the piano and play any C");
    EXPECT_FALSE(ListenSetup::isDone(headless.engine().settings()));
    // Skipped, it is offered again the next time; Escape skips it too.
    tap("closeListenSetup");
    tap("setListening");
    tap("setListening");
    ASSERT_TRUE(named("listenSetupCard").activeSelf());
    for (const bool down : {true, false}) {
        headless.engine().input().queueKey("escape", down);
        headless.frames(1);
    }
    EXPECT_FALSE(named("listenSetupCard").activeSelf());
    EXPECT_TRUE(named("practiceDialog").find("card")->activeInHierarchy());
}

} // namespace
} // namespace ks

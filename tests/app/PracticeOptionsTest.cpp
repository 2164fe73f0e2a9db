#include "lesson/PracticeOptions.h"
#include "app/AppScreens.h"
#include "app/ThreeNotePiece.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/TracingAudioDevice.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ks {
namespace {

// The lesson screen as the app builds it, over the three-note piece (notes
// due at 0, 0.5 and 1 s), with every voice start recorded at its time.
class PracticeOptionsTest : public ::testing::Test {
protected:
    PracticeOptionsTest() : headless(1.0 / 100.0) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        engine.wrapAudio([this](std::shared_ptr<AudioDevice> output) {
            return std::make_shared<TracingAudioDevice>(
                std::move(output), [this](bool play, const std::string& note, float, float) {
                    if (play) {
                        starts.emplace_back(note, headless.now());
                    }
                });
        });
        EventSystem::install(engine);
        AppScreens::registerAll(engine, context);
        test::handOverThreeNotePiece(headless.dataDirectory(), "Test  Three notes");
    }

    void open() {
        starts.clear();
        headless.engine().loadScreen("Game");
        headless.frames(2);
    }

    Object& named(const std::string& name) { return *headless.engine().root().find(name); }
    GameManager& manager() {
        return *headless.engine().root().getComponentInChildren<GameManager>();
    }

    // A finger's tap on the middle of the object, through the hit test.
    void tap(const std::string& name) { tapAt(Layout::screenRect(named(name)).centre()); }
    void tapAt(Vec2 middle) {
        for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            headless.engine().input().queuePointer({0, phase, middle, 0.0f});
            headless.frames(1);
        }
    }

    // When each voice started, from the first one on.
    std::vector<std::pair<std::string, double>> startsFromFirst() const {
        std::vector<std::pair<std::string, double>> relative;
        for (const auto& [note, time] : starts) {
            relative.emplace_back(note, time - starts.front().second);
        }
        return relative;
    }

    void expectStartsAt(const std::vector<double>& expected) {
        const auto played = startsFromFirst();
        ASSERT_EQ(played.size(), expected.size());
        const char* notes[] = {"C4", "E4", "G4"};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(played[i].first, notes[i]);
            // One frame of lateness at most: waits end on frame boundaries.
            EXPECT_NEAR(played[i].second, expected[i], 0.011) << notes[i];
        }
    }

    std::string label(const std::string& note) {
        return manager().uiPiano->keys.at(note)->object().find("label")->getComponent<Text>()->text;
    }

    test::HeadlessEngine headless;
    ScreenContext context;
    std::vector<std::pair<std::string, double>> starts;
};

TEST_F(PracticeOptionsTest, HalfSpeedPlaysTheDemonstrationAtHalfTheTempoFromNowOn) {
    open();
    headless.runFor(3.0);
    expectStartsAt({0.0, 0.5, 1.0});
    EXPECT_FALSE(headless.engine().settings().hasKey(PracticeOptions::tempoKey));

    tap("showPracticeDialog");
    starts.clear();
    const double tapped = headless.now();
    tap("setTempo50");
    // The part is played again at once, a second after the tap as any
    // demonstration starts, with its notes twice as far apart.
    headless.runFor(4.0);
    ASSERT_FALSE(starts.empty());
    EXPECT_NEAR(starts.front().second - tapped, 1.0, 0.03);
    expectStartsAt({0.0, 1.0, 2.0});
    EXPECT_EQ(headless.engine().settings().getInt(PracticeOptions::tempoKey, 0), 50);

    // The next lesson keeps the speed.
    open();
    headless.runFor(4.0);
    expectStartsAt({0.0, 1.0, 2.0});
    tap("showPracticeDialog");
    tap("setTempo75");
    starts.clear();
    headless.runFor(4.0);
    expectStartsAt({0.0, 2.0 / 3.0, 4.0 / 3.0});
}

TEST_F(PracticeOptionsTest, AStoredSpeedThatIsNotOfferedPlaysAtFullSpeed) {
    headless.engine().settings().setInt(PracticeOptions::tempoKey, 10);
    open();
    headless.runFor(3.0);
    expectStartsAt({0.0, 0.5, 1.0});
}

TEST_F(PracticeOptionsTest, NoteNamesLabelTheKeysAndTheUpcomingNotesUntilNumbersAreChosen) {
    open();
    headless.runFor(3.0);
    const std::string number = label("C4");
    ASSERT_EQ(named("nextNotes0").getComponent<Text>()->text, number);
    ASSERT_NE(number, "C4");

    tap("showPracticeDialog");
    tap("setKeyNamesLetters");
    EXPECT_EQ(label("C4"), "C4");
    EXPECT_EQ(label("C#4"), "C#4");
    EXPECT_EQ(named("nextNotes0").getComponent<Text>()->text, "C4");
    EXPECT_EQ(named("nextNotes1").getComponent<Text>()->text, "E4");
    EXPECT_EQ(headless.engine().settings().getInt(PracticeOptions::keyNamesKey, 0), 1);

    // Kept for the next lesson, whose keyboard is fitted anew.
    open();
    headless.runFor(1.0);
    EXPECT_EQ(label("C4"), "C4");
    tap("showPracticeDialog");
    tap("setKeyNamesNumbers");
    EXPECT_EQ(label("C4"), number);
    EXPECT_EQ(named("nextNotes0").getComponent<Text>()->text, number);
    EXPECT_EQ(headless.engine().settings().getInt(PracticeOptions::keyNamesKey, 1), 0);
}

// The card closes by a tap beside it, as by Done; a tap on the card's own
// background, between its choices, leaves it open.
TEST_F(PracticeOptionsTest, ATapBesideTheCardClosesItAndOneOnTheCardDoesNot) {
    open();
    Object& dialog = named("practiceDialog");
    tap("showPracticeDialog");
    ASSERT_TRUE(dialog.activeSelf());
    const Rect card = Layout::screenRect(*dialog.find("card"));
    tapAt({card.x + 4.0f, card.y + card.height / 2.0f});
    EXPECT_TRUE(dialog.activeSelf());
    tapAt({card.x + card.width / 2.0f, card.y - 4.0f});
    EXPECT_FALSE(dialog.activeSelf());
}

} // namespace
} // namespace ks

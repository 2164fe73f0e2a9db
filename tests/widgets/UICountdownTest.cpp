/*
 * Runs UICountdown's routine frame by frame and checks what its label shows and at what time. The
 * countdown shares an object with its Text, while a separate host runs the routine, since the
 * countdown's own object starts hidden. runCountdown adds to changes whenever the text or the
 * visibility differs, and the done callback adds to doneCalls. Other tests end the run early and
 * expect no callback.
 */
#include "widgets/UICountdown.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

// What the countdown shows, at a time in milliseconds since it was started.
struct Shown {
    long at;
    std::string text;
    bool visible;
    friend bool operator==(const Shown&, const Shown&) = default;
    // GoogleTest prints values with this when a comparison fails, for example 1000ms '2...'
    // visible.
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
        return out << s.at << "ms '" << s.text << "' " << (s.visible ? "visible" : "hidden");
    }
};

class UICountdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.build([&](Object& root) {
            Object& object = root.createChild("uiCountdown");
            label = &object.addComponent<Text>();
            countdown = &object.addComponent<UICountdown>();
            countdown->text = label;
            host = &root.createChild("host").addComponent<Component>();
        });
        // A label the countdown never writes itself, so a test can tell whether it has been
        // touched.
        label->text = "ready";
        countdown->object().setActive(false);
    }

    // Starts the countdown on the host and records every change of what it
    // shows, frame by frame, for the given seconds.
    void runCountdown(int n, double seconds) {
        // Has to come before startRoutine, because current() measures from it.
        started = h.now();
        host->startRoutine(countdown->start(n, [&] { doneCalls.push_back(current()); }));
        // Taken before any frame has run, so the entries expected at 0 ms show that the routine
        // runs up to its first wait as soon as it is started.
        changes.push_back(current());
        // The tolerance keeps rounding in the summed frame times from adding one frame too many.
        while (h.now() < started + seconds - 1e-9) {
            h.frames(1);
            // The time is left out here because it differs on every frame; only a new text or
            // visibility makes an entry.
            if (const Shown now = current();
                now.text != changes.back().text || now.visible != changes.back().visible) {
                changes.push_back(now);
            }
        }
    }

    Shown current() {
        return {std::lround((h.now() - started) * 1000.0), label->text,
                countdown->object().activeSelf()};
    }

    test::HeadlessEngine h{0.05};
    Text* label = nullptr;
    UICountdown* countdown = nullptr;
    Component* host = nullptr;
    double started = 0.0;
    std::vector<Shown> changes;
    std::vector<Shown> doneCalls;
};

struct CountdownCase {
    int n;
    std::vector<Shown> changes;
};

class UICountdownTimes : public UICountdownTest,
                         public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(UICountdownTimes, ShowsEachNumberForASecondThenHidesAndCallsBackOnce) {
    runCountdown(GetParam().n, 6.0);
    EXPECT_EQ(changes, GetParam().changes);
    // Comparing with a list of one entry checks that there was a single call, at the time of the
    // last change and with the object already hidden.
    const Shown end = GetParam().changes.back();
    EXPECT_EQ(doneCalls, (std::vector<Shown>{end})) << "hidden with \"0\" right before onDone";
}

// Each number lasts 1000 ms and the closing "0..." 200 ms, so a start at 3 ends after 3 * 1000 +
// 200 = 3200 ms.
INSTANTIATE_TEST_SUITE_P(
    Counts, UICountdownTimes,
    ::testing::Values(CountdownCase{3,
                                    {{0, "3...", true},
                                     {1000, "2...", true},
                                     {2000, "1...", true},
                                     {3000, "0...", true},
                                     {3200, "0", false}}},
                      CountdownCase{1,
                                    {{0, "1...", true}, {1000, "0...", true}, {1200, "0", false}}},
                      CountdownCase{0, {{0, "0...", true}, {200, "0", false}}},
                      // A negative start keeps the old label.
                      CountdownCase{-1, {{0, "ready", true}, {200, "0", false}}}));

TEST_F(UICountdownTest, DoesNothingUntilTheRoutineIsRun) {
    Routine routine = countdown->start(3, [&] { doneCalls.push_back(current()); });
    h.runFor(4.0);
    EXPECT_EQ(label->text, "ready");
    EXPECT_FALSE(countdown->object().activeSelf());
    EXPECT_TRUE(doneCalls.empty());
}

TEST_F(UICountdownTest, StoppedEarlyStaysVisibleAndNeverCallsBack) {
    runCountdown(3, 1.5);
    host->stopAllRoutines();
    h.runFor(5.0);
    EXPECT_EQ(label->text, "2...");
    EXPECT_TRUE(countdown->object().activeSelf());
    EXPECT_TRUE(doneCalls.empty());
}

TEST_F(UICountdownTest, EndsWithTheHostsObject) {
    runCountdown(3, 2.5);
    // At 2.5 s the label shows "1...", and it stays there because the routine ends with the object
    // of its host.
    host->object().setActive(false);
    h.runFor(5.0);
    EXPECT_EQ(label->text, "1...");
    EXPECT_TRUE(doneCalls.empty());
}

TEST_F(UICountdownTest, EndsQuietlyWhenTheCountdownIsDestroyedWhileTheHostRuns) {
    LogCapture log;
    runCountdown(3, 1.5);
    // The label goes with this object, so the checks below read only doneCalls and the log, not
    // the fixture's pointers.
    countdown->object().destroy();
    h.runFor(5.0);
    EXPECT_TRUE(doneCalls.empty());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(UICountdownTest, WithoutItsLabelItIsNamedAndNothingStarts) {
    countdown->text = nullptr;
    // The returned routine is never run, so the exception has to come from start() itself.
    EXPECT_THAT([&] { countdown->start(3, [&] { doneCalls.push_back(current()); }); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::StrEq(
                    "UICountdown on 'uiCountdown': the editor-set field 'text' is not set")));
    EXPECT_FALSE(countdown->object().activeSelf());
}

} // namespace
} // namespace ks

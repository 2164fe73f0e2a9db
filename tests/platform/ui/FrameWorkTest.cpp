/*
 * Measures the engine's work per frame by counting update walks with a component on the root and
 * draw lists with the engine's own counter. The fixture builds a small screen and runs it until it
 * is quiet, so that work() and workWhile() report just what a test causes. The tests then bring
 * one piece of news at a time: a text, a wheel notch, a timed wake-up, a wish for frames. The last
 * test looks at what the engine says about its next frame instead of running one.
 */
#include "platform/Engine.h"
#include "platform/ui/ScreenUi.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTesting.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace ks {
namespace {

using test::place;
using test::queue;

// Counts the update walks that reach it.
class WalkCounter : public Component {
public:
    int walks = 0;
    void update() override { ++walks; }
};

// Sets its label's text once its wait is over.
class LateLabel : public Component {
public:
    static constexpr double wakeAfter = 5.0;
    // Must be set before start() runs, as the routine uses it without a check.
    Text* label = nullptr;
    void start() override { startRoutine(relabel()); }

private:
    // Assigns the field instead of calling setText, so the redraw the test expects has to come
    // from the wake-up itself.
    Routine relabel() {
        co_await seconds(wakeAfter);
        label->text = "woken";
    }
};

// Compares the whole text of an item, so a label that merely contains the words does not count.
bool draws(const DrawList& list, std::string_view text) {
    return std::any_of(list.items.begin(), list.items.end(),
                       [text](const DrawItem& item) { return item.text == text; });
}

// A screen of a label, a list of rows taller than itself and a routine that
// relabels after a while. Each kind of news brings one walk and one draw
// list; a frame without news brings neither.
class FrameWorkTest : public ::testing::Test {
protected:
    FrameWorkTest() {
        Engine& engine = headless.engine();
        engine.screen().widthPixels = 400;
        engine.screen().heightPixels = 400;
        engine.setUserInterface(std::make_unique<ScreenUi>(engine));
        headless.build([this](Object& root) {
            counter = &root.addComponent<WalkCounter>();
            label = &place(root, "label", {0, 0, 400, 50}).addComponent<Text>();
            label->text = "first";
            Object& listObject = place(root, "list", {0, 100, 400, 100});
            list = &listObject.addComponent<ScrollList>();
            Object& content = listObject.createChild("content");
            // Five rows of 100 make 500 of content in a list 100 high, which leaves room for the
            // wheel to scroll.
            for (int i = 0; i < 5; ++i) {
                place(content, "row", {0, 0, 400, 100}).addComponent<Text>().text = "row";
            }
            place(root, "late", {0, 300, 400, 50}).addComponent<LateLabel>().label = label;
        });
        // Lets the work of building and starting pass, including the start of the routine, before
        // a test begins to count.
        headless.frames(3);
    }

    // Walks and draw lists that the frames brought.
    std::pair<int, std::int64_t> work(int frames) {
        return workWhile([&] { headless.frames(frames); });
    }
    // Returns differences, walks first and draw lists second, so counts left over from the fixture
    // or from earlier steps do not matter.
    std::pair<int, std::int64_t> workWhile(const std::function<void()>& run) {
        const int walks = counter->walks;
        const std::int64_t lists = headless.engine().drawListsMade();
        run();
        return {counter->walks - walks, headless.engine().drawListsMade() - lists};
    }

    test::HeadlessEngine headless{0.1};
    WalkCounter* counter = nullptr;
    Text* label = nullptr;
    ScrollList* list = nullptr;
};

TEST_F(FrameWorkTest, OnlyNewsWalksTheTreeAndMakesADrawList) {
    using Work = std::pair<int, std::int64_t>;
    EXPECT_EQ(work(4), (Work{0, 0})) << "nothing changed";

    label->setText("second");
    // Four frames are run where one would show the text: the total of one proves that the other
    // three were idle.
    EXPECT_EQ(work(4), (Work{1, 1})) << "a text set between frames";
    EXPECT_TRUE(draws(headless.engine().drawList(), "second"));

    // The point lies inside the list, which covers y from 100 to 200. A wheel value of -1 scrolls
    // towards the later rows, so the offset rises above 0.
    queue(headless.engine(), 0, PointerPhase::Wheel, {200, 150}, -1.0f);
    EXPECT_EQ(work(4), (Work{1, 1})) << "a wheel notch";
    EXPECT_GT(list->scrollOffset(), 0.0f);

    // The settling frames and three calls of work(4) have used about 1.5 seconds, so the wake-up
    // at 5.2 falls inside this run of 5 seconds.
    EXPECT_EQ(workWhile([&] { headless.runFor(LateLabel::wakeAfter); }), (Work{1, 1}))
        << "the routine's wake-up: the walk and the draw list after it";
    EXPECT_TRUE(draws(headless.engine().drawList(), "woken"));
    EXPECT_EQ(work(20), (Work{0, 0})) << "all quiet again";
}

TEST_F(FrameWorkTest, AComponentThatWantsEveryFrameWalksThemAndItsEndIsDrawnOnce) {
    counter->wantFrames(true);
    // Asking for frames brings walks but no draw lists, since nothing on the screen changes.
    EXPECT_EQ(work(5), (std::pair<int, std::int64_t>{5, 0}));
    counter->wantFrames(false);
    // Giving up the wish counts as news once: one walk and one draw list in the first frame, then
    // four idle frames.
    EXPECT_EQ(work(5), (std::pair<int, std::int64_t>{1, 1}));
}

TEST_F(FrameWorkTest, TheWindowSleepsUntilTheNextTimedWakeUp) {
    Engine& engine = headless.engine();
    EXPECT_FALSE(engine.hasWorkNextFrame());
    ASSERT_TRUE(engine.nextWakeTime().has_value());
    // The routine started on the frame after the screen was built.
    EXPECT_NEAR(*engine.nextWakeTime(), 0.2 + LateLabel::wakeAfter, 1e-9);
    // No frame is run after this, so the text alone must make the engine report work.
    label->setText("marked");
    EXPECT_TRUE(engine.hasWorkNextFrame());
}

} // namespace
} // namespace ks

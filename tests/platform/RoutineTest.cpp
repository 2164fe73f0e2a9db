/*
 * Runs coroutines on a component of a headless engine and checks when they resume and what ends
 * them. The fixture advances time in frames of 0.1 s, so a test decides exactly how many frames
 * pass between starting a routine and looking at its effects. Routines report through counters or
 * lists that live in the test body, and those must outlive every resumption.
 */
#include "platform/Engine.h"
#include "platform/Log.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ks {
namespace {

class Host : public Component {};

struct Stamps {
    std::vector<double> times;
};

// Records the time at the start and after each wait. The waits are passed by value because the
// coroutine goes on using them after the call has returned; engine and stamps are only referenced
// and must outlive it.
Routine stampAfterWaits(Engine& engine, Stamps& stamps, std::vector<double> waits) {
    stamps.times.push_back(engine.time().time());
    for (double wait : waits) {
        co_await seconds(wait);
        stamps.times.push_back(engine.time().time());
    }
}

// Gives each test its own engine with a single Host on a child of the root, so that the object or
// its ancestor can be switched off or destroyed.
class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() : headless(0.1) {
        headless.build([this](Object& root) {
            hostObject = &root.createChild("host");
            host = &hostObject->addComponent<Host>();
        });
    }
    test::HeadlessEngine headless;
    Object* hostObject = nullptr;
    Host* host = nullptr;
};

TEST_F(RoutineTest, StartingRunsAtOnceUpToTheFirstWait) {
    int steps = 0;
    // The captures live in the lambda object, not in the coroutine, so the lambda is kept in a
    // local variable instead of being called as a temporary.
    auto routine = [&]() -> Routine {
        ++steps;
        co_await nextFrame();
        ++steps;
    };
    host->startRoutine(routine());
    EXPECT_EQ(steps, 1);
    headless.frames(1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(headless.engine().routines().count(), 0u);
}

TEST_F(RoutineTest, SecondsResumeOnTheFirstFrameAtOrAfterTheEnd) {
    struct Case {
        std::vector<double> waits;
        std::vector<double> expectedFromStart;
    };
    const std::vector<Case> cases = {
        {{1.0, 1.0, 1.0, 0.2}, {0.0, 1.0, 2.0, 3.0, 3.2}},
        {{0.0, 0.0}, {0.0, 0.1, 0.2}},   // a wait of 0 lasts one frame
        {{0.25, 0.05}, {0.0, 0.3, 0.4}}, // rounded up to frame boundaries
    };
    for (const auto& c : cases) {
        Stamps stamps;
        const double start = headless.now();
        host->startRoutine(stampAfterWaits(headless.engine(), stamps, c.waits));
        // Five seconds outlast the longest case, 3.2 s, so the routine has finished writing to
        // stamps before that variable goes out of scope.
        headless.runFor(5.0);
        ASSERT_EQ(stamps.times.size(), c.expectedFromStart.size());
        for (std::size_t i = 0; i < stamps.times.size(); ++i) {
            EXPECT_NEAR(stamps.times[i] - start, c.expectedFromStart[i], 1e-9) << "stamp " << i;
        }
    }
}

TEST_F(RoutineTest, StopAllRoutinesEndsThemAndRunsTheirLocalsDestructors) {
    // Counts destructor runs, which shows that a routine stopped in the middle of a wait still
    // cleans up its locals.
    struct Guard {
        int& ended;
        ~Guard() { ++ended; }
    };
    int ended = 0;
    int resumed = 0;
    auto routine = [&]() -> Routine {
        Guard guard{ended};
        co_await seconds(1.0);
        ++resumed;
    };
    host->startRoutine(routine());
    host->startRoutine(routine());
    headless.frames(3);
    host->stopAllRoutines();
    EXPECT_EQ(ended, 2);
    // Runs past the end of the 1 s wait, when a routine that was not really stopped would resume.
    headless.runFor(2.0);
    EXPECT_EQ(resumed, 0);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheHostObjectEndsItsRoutines) {
    int resumed = 0;
    auto routine = [&]() -> Routine {
        for (;;) {
            co_await nextFrame();
            ++resumed;
        }
    };
    host->startRoutine(routine());
    headless.frames(2);
    EXPECT_EQ(resumed, 2);
    headless.engine().root().setActive(false); // an ancestor going inactive counts
    // Becoming active again does not bring the routine back, so the count stays at 2 over the next
    // frames.
    headless.engine().root().setActive(true);
    headless.frames(2);
    EXPECT_EQ(resumed, 2);

    host->startRoutine(routine());
    hostObject->destroy();
    headless.frames(3);
    EXPECT_EQ(resumed, 3); // resumed in the frame it was destroyed, then ended
    EXPECT_EQ(headless.engine().routines().count(), 0u);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectDoesNotStart) {
    hostObject->setActive(false);
    LogCapture log;
    int steps = 0;
    auto routine = [&]() -> Routine {
        ++steps;
        co_return;
    };
    host->startRoutine(routine());
    EXPECT_EQ(steps, 0);
    // The refused start is not silent: it leaves one error line.
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(RoutineTest, ARoutineCanStopItsOwnHostAndEndsAtItsNextWait) {
    int after = 0;
    auto routine = [&]() -> Routine {
        // The routine is running while it is stopped, so it cannot be torn down on the spot; the
        // stop takes effect when it reaches co_await.
        host->stopAllRoutines();
        ++after; // runs on until the wait, then ends
        co_await nextFrame();
        ++after;
    };
    host->startRoutine(routine());
    headless.frames(2);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineWithOneErrorLine) {
    LogCapture log;
    int other = 0;
    auto failing = [&]() -> Routine {
        co_await nextFrame();
        throw std::runtime_error("cannot read x.msc");
    };
    auto counting = [&]() -> Routine {
        for (;;) {
            co_await nextFrame();
            ++other;
        }
    };
    host->startRoutine(failing());
    host->startRoutine(counting());
    headless.frames(3);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"cannot read x.msc"});
    // The counter advances in all three frames, including the one in which the other routine
    // throws.
    EXPECT_EQ(other, 3);
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrameAndUntilPollsEachFrame) {
    std::vector<std::string> journal;
    bool ready = false;
    auto routine = [&]() -> Routine {
        co_await endOfFrame();
        journal.push_back("end of frame " + std::to_string(headless.engine().frameCount()));
        co_await until([&] { return ready; });
        journal.push_back("ready " + std::to_string(headless.engine().frameCount()));
    };
    const auto frame = headless.engine().frameCount();
    host->startRoutine(routine());
    headless.frames(1);
    headless.frames(2);
    // The condition has been false for two polled frames by now. It turns true before the fourth
    // frame since the start, hence frame + 4 below.
    ready = true;
    headless.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"end of frame " + std::to_string(frame + 1),
                                                 "ready " + std::to_string(frame + 4)}));
}

TEST_F(RoutineTest, StopOneRoutineLeavesTheOthers) {
    int a = 0, b = 0;
    // Takes its counter as a parameter, so one lambda serves two routines; the reference must stay
    // valid as long as the routine runs.
    auto counter = [](int& n) -> Routine {
        for (;;) {
            co_await nextFrame();
            ++n;
        }
    };
    const RoutineId first = host->startRoutine(counter(a));
    host->startRoutine(counter(b));
    headless.frames(1);
    host->stopRoutine(first);
    headless.frames(2);
    // The first routine ran only in the frame before the stop, the second in that frame and the
    // two after it.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

} // namespace
} // namespace ks

/*
 * Pins down the order in which the engine calls into components, routines, hooks, audio and web
 * requests, by running a headless engine a counted number of frames. Most of the helpers append a
 * short tag to a journal the test owns, and the test compares the whole journal, so a missing,
 * extra or misplaced call fails alike. Tests clear the journal after their setup to look at the
 * next frames alone. The helpers hold the journal by reference and it is destroyed before the
 * engine, so they must not write to it from a destructor.
 */
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UserInterface.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ks {
namespace {

using Journal = std::vector<std::string>;

// Writes every lifecycle call into a shared journal, like a test listener.
// One that updates every frame asks for every frame once started.
class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string tag, bool everyFrame = false)
        : journal_(journal), tag_(std::move(tag)), everyFrame_(everyFrame) {}
    void awake() override { journal_.push_back(tag_ + ".awake"); }
    void start() override {
        journal_.push_back(tag_ + ".start");
        // Without everyFrame the recorder is still updated on frames that have something new, such
        // as the one it starts in; with it, idle frames update it too.
        wantFrames(everyFrame_);
    }
    void update() override { journal_.push_back(tag_ + ".update"); }
    Journal& journal() { return journal_; }
    const std::string& tag() const { return tag_; }

private:
    Journal& journal_;
    std::string tag_;
    bool everyFrame_;
};

// Never returns by itself: it ends when the engine drops it along with its component. The recorder
// is held by reference, so the routine must not outlive it.
Routine recordEachFrame(Recorder& recorder) {
    for (;;) {
        recorder.journal().push_back(recorder.tag() + ".routine");
        co_await nextFrame();
    }
}

Routine recordAtEndOfFrame(Recorder& recorder) {
    for (;;) {
        // Waiting comes before writing here, so nothing is recorded until the engine first reaches
        // the end of a frame.
        co_await endOfFrame();
        recorder.journal().push_back(recorder.tag() + ".endOfFrame");
    }
}

class RecordingRenderer : public FrameRenderer {
public:
    explicit RecordingRenderer(Journal& journal) : journal_(journal) {}
    void render(const DrawList&) override { journal_.push_back("render"); }

private:
    Journal& journal_;
};

class RecordingUi : public UserInterface {
public:
    explicit RecordingUi(Journal& journal) : journal_(journal) {}
    void handlePointer(const PointerEvent&) override { journal_.push_back("pointer"); }
    // Writes nothing to the journal, so the interface's drawing shows up only as the renderer's
    // entry. The list is a member because the caller gets a reference to it.
    const DrawList& makeDrawList() override { return list_; }

private:
    Journal& journal_;
    DrawList list_;
};

TEST(Engine, FrameRunsItsStagesInTheDocumentedOrder) {
    test::HeadlessEngine headless;
    Journal journal;
    RecordingRenderer renderer(journal);
    // The engine gets only a pointer, so the renderer stays the test's own and must live through
    // the frames below. The user interface further down is handed over instead.
    headless.engine().setRenderer(&renderer);
    Recorder* first = nullptr;
    headless.build([&](Object& root) {
        first = &root.createChild("a").addComponent<Recorder>(journal, "a");
        root.createChild("b").addComponent<Recorder>(journal, "b");
    });
    // The render comes before the awakes because a new tree is put in place at the end of a frame,
    // after drawing.
    EXPECT_EQ(journal, (Journal{"render", "a.awake", "b.awake"}));

    journal.clear();
    headless.engine().setUserInterface(std::make_unique<RecordingUi>(journal));
    headless.engine().input().queuePointer({});
    headless.frames(1);
    // Both components start before either is updated, and input is delivered ahead of them.
    EXPECT_EQ(journal,
              (Journal{"pointer", "a.start", "b.start", "a.update", "b.update", "render"}));

    first->startRoutine(recordEachFrame(*first));
    first->startRoutine(recordAtEndOfFrame(*first));
    // News to draw: the frame does all its stages.
    headless.engine().markChanged();
    // Cleared after the routines are started, so that anything they wrote on starting is not taken
    // for part of the frame.
    journal.clear();
    headless.frames(1);
    EXPECT_EQ(journal, (Journal{"a.update", "b.update", "a.routine", "render", "a.endOfFrame"}));
}

TEST(Engine, StartRunsOnceAndOnlyWhileActive) {
    test::HeadlessEngine headless;
    Journal journal;
    Object* hidden = nullptr;
    headless.build([&](Object& root) {
        hidden = &root.createChild("hidden");
        // Switched off before the child exists, so the component is never active until the test
        // says so. It is awoken all the same; only start and update wait.
        hidden->setActive(false);
        hidden->createChild("child").addComponent<Recorder>(journal, "c", true);
    });
    headless.frames(2);
    EXPECT_EQ(journal, (Journal{"c.awake"}));

    hidden->setActive(true);
    headless.frames(2);
    EXPECT_EQ(journal, (Journal{"c.awake", "c.start", "c.update", "c.update"}));
}

TEST(Engine, ComponentAddedAfterBuildIsAwokenAtOnceAndStartsNextFrame) {
    test::HeadlessEngine headless;
    Journal journal;
    Object& root = headless.build([](Object&) {});
    root.createChild("late").addComponent<Recorder>(journal, "late");
    EXPECT_EQ(journal, (Journal{"late.awake"}));
    headless.frames(1);
    EXPECT_EQ(journal, (Journal{"late.awake", "late.start", "late.update"}));
}

TEST(Engine, DestroyTakesEffectAtTheEndOfTheFrame) {
    test::HeadlessEngine headless;
    Journal journal;
    Object* doomed = nullptr;
    headless.build([&](Object& root) {
        doomed = &root.createChild("doomed");
        doomed->addComponent<Recorder>(journal, "d", true);
    });
    headless.frames(1);
    doomed->destroy();
    // Destroying only marks the object: it can still be found, and gets one more update in the
    // frame that removes it. After that frame the doomed pointer must not be used, hence the
    // look-up by name.
    EXPECT_NE(headless.engine().root().find("doomed"), nullptr);
    journal.clear();
    headless.frames(1);
    EXPECT_EQ(journal, (Journal{"d.update"}));
    EXPECT_EQ(headless.engine().root().find("doomed"), nullptr);
}

TEST(Engine, ScreenLoadReplacesTheTreeAtTheEndOfTheFrameAndKeepsStatics) {
    static int survivingCount = 0;
    test::HeadlessEngine headless;
    Journal journal;
    headless.engine().registerScreen("Other", [&](Object& root) {
        // Counts how often the screen is built. The count lives outside the tree, so replacing the
        // tree does not reset it.
        ++survivingCount;
        root.createChild("new").addComponent<Recorder>(journal, "new");
    });
    Recorder* old = nullptr;
    headless.build([&](Object& root) {
        old = &root.createChild("old").addComponent<Recorder>(journal, "old");
    });
    headless.frames(1);
    old->startRoutine(recordEachFrame(*old));
    journal.clear();

    headless.engine().loadScreen("Other");
    headless.frames(1);
    // The old tree finishes its frame, routine included, before the new one is awoken.
    EXPECT_EQ(journal, (Journal{"old.update", "old.routine", "new.awake"}));
    EXPECT_EQ(headless.engine().screenName(), "Other");
    EXPECT_EQ(headless.engine().root().find("old"), nullptr);
    // The old recorder's endless routine has to go with it, as it would otherwise resume with a
    // reference to a destroyed component.
    EXPECT_EQ(headless.engine().routines().count(), 0u);

    // Loading the screen that is already showing builds it afresh, which takes the count from 1 to
    // 2.
    headless.engine().loadScreen("Other");
    headless.frames(1);
    EXPECT_EQ(survivingCount, 2);
}

TEST(Engine, UnknownScreenIsReportedAndTheCurrentOneStays) {
    test::HeadlessEngine headless;
    headless.build([](Object& root) { root.createChild("kept"); });
    // Captures from here on, so that only errors about the unknown screen are counted.
    LogCapture log;
    headless.engine().loadScreen("Nowhere");
    headless.frames(1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Nowhere"), std::string::npos);
    EXPECT_NE(headless.engine().root().find("kept"), nullptr);
}

class Thrower : public Component {
public:
    int updates = 0;
    void update() override {
        // Counted before the throw, so that the test sees each attempt.
        ++updates;
        throw std::runtime_error("boom in update");
    }
};

TEST(Engine, ExceptionInACallbackIsLoggedOnceAndTheLoopGoesOn) {
    test::HeadlessEngine headless;
    Journal journal;
    Thrower* thrower = nullptr;
    headless.build([&](Object& root) {
        thrower = &root.createChild("t").addComponent<Thrower>();
        root.createChild("r").addComponent<Recorder>(journal, "r", true);
    });
    LogCapture log;
    headless.frames(2);
    // One line for each throw: two frames give two. The thrower is not taken out of the loop, and
    // the recorder after it still gets its update in the same frames.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"boom in update", "boom in update"}));
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(journal, (Journal{"r.awake", "r.start", "r.update", "r.update"}));
}

// A hook lives as long as its handle, even when handles end while the hooks
// run: one removes itself, one removes a later one, one adds another.
TEST(EngineFrameHooks, RunWhileTheirHandlesLiveInTheOrderAdded) {
    test::HeadlessEngine headless;
    Engine& engine = headless.engine();
    Journal journal;
    FrameHooks::Handle first, second, third, added;
    first = engine.addFrameStartHook([&] {
        // The hook already sees the new frame's time: 0.1 after one frame from zero.
        journal.push_back("first@" + logText(engine.time().time()));
        first.reset();
    });
    bool hasAdded = false;
    second = engine.addFrameStartHook([&] {
        journal.push_back("second");
        third.reset();
        // The hook runs in both frames but must add only once; assigning to the handle again would
        // end the hook it holds.
        if (!std::exchange(hasAdded, true)) {
            added = engine.addFrameStartHook([&] { journal.push_back("added"); });
        }
    });
    third = engine.addFrameStartHook([&] { journal.push_back("third"); });

    headless.frames(2);
    // In the first frame, third is removed before its turn and added waits, as a hook added during
    // the run joins in the next frame.
    EXPECT_EQ(journal, (Journal{"first@0.1", "second", "second", "added"}));

    journal.clear();
    second.reset();
    // Moving a handle carries the hook along without ending or doubling it. Assigning an empty
    // handle below does end it, so the journal gains nothing more.
    FrameHooks::Handle moved = std::move(added);
    headless.frames(1);
    EXPECT_EQ(journal, Journal{"added"});
    moved = FrameHooks::Handle();
    headless.frames(1);
    EXPECT_EQ(journal, Journal{"added"});
}

TEST(EngineFrameHooks, AHandleMayOutliveTheEngine) {
    FrameHooks::Handle handle;
    {
        test::HeadlessEngine headless;
        handle = headless.engine().addFrameStartHook([] {});
    }
    // Ending the hook now must do nothing, as the engine that held it is gone.
    handle.reset();
}

// A decorator that counts the frames it is told of.
class CountingOutput final : public AudioDevice {
public:
    explicit CountingOutput(std::shared_ptr<AudioDevice> inner = nullptr)
        : inner_(std::move(inner)) {}
    // Needs an inner output; one built without it can serve only as the innermost and must not be
    // asked for a voice.
    std::unique_ptr<Voice> createVoice(std::string label) override {
        return inner_->createVoice(std::move(label));
    }
    // Not passed on to the inner output, so the count is of the engine's own calls to this one.
    void frameStarted() override { ++frames; }
    std::shared_ptr<AudioDevice> inner_;
    int frames = 0;
};

TEST(EngineAudio, WrapReplacesTheOutputAndKeepsItWhenWrappingFails) {
    test::HeadlessEngine headless;
    Engine& engine = headless.engine();
    // There is no output to wrap yet, so this is an error even though the callback itself would
    // succeed.
    EXPECT_THROW(engine.wrapAudio([](auto output) { return output; }), std::logic_error);

    auto inner = std::make_shared<CountingOutput>();
    engine.setAudio(inner);
    CountingOutput* outer = nullptr;
    engine.wrapAudio([&](std::shared_ptr<AudioDevice> output) {
        auto made = std::make_shared<CountingOutput>(std::move(output));
        outer = made.get();
        return made;
    });
    EXPECT_EQ(&engine.audio(), outer);
    EXPECT_EQ(outer->inner_, inner);

    // This callback drops the output it is given and returns nothing, so the engine must keep its
    // own hold on the old output until it has a valid replacement.
    EXPECT_THROW(engine.wrapAudio([](auto) { return std::shared_ptr<AudioDevice>(); }),
                 std::invalid_argument);
    EXPECT_THROW(engine.wrapAudio(
                     [](auto) -> std::shared_ptr<AudioDevice> { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(&engine.audio(), outer);
    headless.frames(3);
    EXPECT_EQ(outer->frames, 3);
}

// A web whose one request finishes when the test says so, on the next poll.
class ScriptedWeb final : public Web {
public:
    // Stays pending until the web sets done; the routine reads the result only after that.
    class Request final : public WebRequest {
    public:
        bool isDone() const override { return done; }
        const WebResponse& response() const override { return result; }
        bool done = false;
        WebResponse result;
    };
    std::unique_ptr<WebRequest> get(const std::string&) override {
        auto request = std::make_unique<Request>();
        started = request.get();
        return request;
    }
    std::unique_ptr<WebRequest> postFile(const std::string& url, const WebFilePart&) override {
        return get(url);
    }
    WebResponse getBlocking(const std::string&) override { return {}; }
    void poll() override {
        ++polls;
        if (started && finishOnNextPoll) {
            started->done = true;
        }
    }
    // Points into a request owned by whoever called get, so it must be cleared once that request
    // is gone and before the next poll.
    Request* started = nullptr;
    bool finishOnNextPoll = false;
    int polls = 0;
};

Routine fetchAndRecord(Recorder& recorder) {
    // The request lives in the routine's own frame, so it is destroyed when the routine ends.
    const auto request = recorder.engine().web().get("http://127.0.0.1/x");
    co_await finished(*request);
    recorder.journal().push_back("finished " + std::to_string(request->response().status));
}

TEST(EngineWeb, ARoutineResumesOnTheFrameAfterItsRequestFinished) {
    test::HeadlessEngine headless;
    Engine& engine = headless.engine();
    EXPECT_THROW(engine.web(), std::runtime_error);
    auto web = std::make_shared<ScriptedWeb>();
    engine.setWeb(web);
    Journal journal;
    auto& recorder = engine.root().addComponent<Recorder>(journal, "r");
    recorder.startRoutine(fetchAndRecord(recorder));
    headless.frames(3);
    // The engine polls once a frame, whether or not the request has finished.
    EXPECT_EQ(web->polls, 3);
    web->started->result.status = 200;
    web->finishOnNextPoll = true;
    journal.clear();
    // This frame's poll marks the request done, and the routine resumes later in the same frame.
    headless.frames(1);
    // Nothing else changed: the frame resumes the routine alone, and the
    // next one lets the components see what it did.
    EXPECT_EQ(journal, (Journal{"finished 200"}));
    web->started = nullptr; // the routine has ended its request
    headless.frames(1);
    EXPECT_EQ(journal, (Journal{"finished 200", "r.update"}));
}

TEST(Object, SetParentKeepsTheLocalPlacementAndDeactivationFollowsTheParent) {
    test::HeadlessEngine headless;
    Object& root = headless.build([](Object& root) {
        root.createChild("a");
        Object& b = root.createChild("b");
        b.setActive(false);
    });
    Object& a = *root.find("a");
    a.rect = RectTransform::at({0.0f, 0.0f}, {10.0f, 20.0f}, {3.0f, 4.0f});
    Object& b = *root.find("b");
    // Moves a from the root to beneath the inactive b. Its position and size stay as set, now
    // relative to b, and its own active flag stays on, though it no longer counts as active in the
    // tree.
    a.setParent(b);
    EXPECT_EQ(a.parent(), &b);
    EXPECT_EQ(a.rect.anchoredPosition, (Vec2{3.0f, 4.0f}));
    EXPECT_EQ(a.rect.sizeDelta, (Vec2{10.0f, 20.0f}));
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(a.activeInHierarchy());
    EXPECT_EQ(root.children().size(), 1u);
}

} // namespace
} // namespace ks

#pragma once

#include "platform/Audio.h"
#include "platform/DrawList.h"
#include "platform/FrameHooks.h"
#include "platform/FrameRenderer.h"
#include "platform/Input.h"
#include "platform/Midi.h"
#include "platform/Object.h"
#include "platform/RoutineScheduler.h"
#include "platform/ScreenMetrics.h"
#include "platform/Settings.h"
#include "platform/TextMetrics.h"
#include "platform/Time.h"
#include "platform/UserInterface.h"
#include "platform/Web.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {

// The frame loop with its screens. Each call of step() runs one frame in this
// order:
//   1. advance time (then the frame-start hooks, e.g. a loopback mix, and the
//      audio output's frameStarted(), and the web requests move on)
//   2. input events (MIDI polled, then pointer down/up, keys)
//   3. start() of components that have not started and are active
//   4. update() of all active components, in tree order
//   5. resume due routines, in the order they were started
//   6. render: the UI layer lays out and lists what the frame draws, and
//      the renderer draws that list
//   7. resume end-of-frame routines
//   8. destroys, component removals and a pending screen load
//
// A frame in which nothing happened does none of the work from 2 on: it
// neither walks the tree nor draws. Something happened when input came, the
// tree was marked changed (markChanged) or a screen load is pending: then
// the frame walks and draws. A component that wants every frame (wantFrames)
// makes frames walk; they draw what it marks on the next one, and what a
// routine that wakes in them changes at once. A frame whose
// only news is a routine that is due resumes it alone (a walk would find
// nothing new); what it changed is the next frame's news. Time advances,
// the frame-start hooks run and the web and MIDI are polled every frame.
class Engine {
public:
    using ScreenBuilder = std::function<void(Object& root)>;

    // The settings are in settingsFile, by default settings.json in the data directory.
    Engine(std::unique_ptr<Time> time, std::string dataDirectory, std::string settingsFile = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    Time& time() { return *time_; }
    Input& input() { return input_; }
    Settings& settings() { return settings_; }
    // The per-app persistent data directory (created if missing).
    const std::string& dataDirectory() const { return dataDirectory_; }
    ScreenMetrics& screen() { return screen_; }
    PlatformInfo& platform() { return platform_; }
    RoutineScheduler& routines() { return routines_; }

    using AudioWrapper =
        std::function<std::shared_ptr<AudioDevice>(std::shared_ptr<AudioDevice> output)>;

    // The sound output; throws when none has been set. It is shared: whoever
    // drives an output (a loopback clock) keeps it while it does.
    AudioDevice& audio();
    void setAudio(std::shared_ptr<AudioDevice> audio);
    // HTTP; throws when none has been set. Its requests move on once a
    // frame, before the input.
    Web& web();
    void setWeb(std::shared_ptr<Web> web) { web_ = std::move(web); }
    // How the renderer's fonts measure text; throws when none has been set.
    TextMetrics& textMetrics();
    void setTextMetrics(std::shared_ptr<TextMetrics> metrics) { textMetrics_ = std::move(metrics); }
    // Whether work on other threads (Worker) is waited for when a routine
    // first asks about it, as a headless run's web requests are: its output
    // is then the same on any machine. Off in a window.
    bool settlesWork() const { return settlesWork_; }
    void setSettlesWork(bool settles) { settlesWork_ = settles; }
    // MIDI keyboards; throws when none has been set. Polled once a frame,
    // before the input.
    Midi& midi();
    bool hasMidi() const { return midi_ != nullptr; }
    void setMidi(std::shared_ptr<Midi> midi) { midi_ = std::move(midi); }
    // Replaces the output with what `wrap` makes of it, e.g. a decorator
    // around it. Throws, keeping the output, when there is none or `wrap`
    // fails or makes none.
    void wrapAudio(const AudioWrapper& wrap);
    void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
    // The UI layer: it gets the pointer events and makes each frame's draw list.
    void setUserInterface(std::unique_ptr<UserInterface> ui) {
        ui_ = std::move(ui);
        lastDrawList_ = nullptr;
    }
    // What the screen draws now, from the UI layer (empty without one); the
    // render step hands it to the renderer.
    const DrawList& makeDrawList();
    // The draw list of the frame that drew last (or of a direct call),
    // kept over the frames that draw nothing; made now when objects have
    // gone since (its items point at them) or none was made yet.
    const DrawList& drawList() { return lastDrawList_ ? *lastDrawList_ : makeDrawList(); }
    // How many draw lists have been made so far.
    std::int64_t drawListsMade() const { return drawListsMade_; }

    // Says that what the screen shows has changed outside the frame's own
    // work (a test's or a callback's call between frames, a window that must
    // be drawn afresh), or in the update of a component that wants every
    // frame: the next frame walks the tree and draws. The frame's own work
    // needs no mark: what the input, the starts, the updates and the routines
    // change is drawn by their frame or the next. Object::setActive,
    // Text::setText and Button::click mark, whoever calls them. Frame-loop
    // thread only; another thread wakes a sleeping loop (Midi::setWakeUp).
    void markChanged() {
        changed_ = true;
        forgetDrawList();
    }
    // The kept draw list no longer shows the tree (an object or a component
    // was added): the next drawList() makes a new one.
    void forgetDrawList() { lastDrawList_ = nullptr; }
    // A component that changes things every frame (a fade) asks for frames
    // while it does, and says when it stops (which marks the tree changed).
    void wantFrames(const Component& component, bool wanted);
    // Whether the next frame has work for sure (then a window runs it at
    // the display rate), or only when input comes or a routine is due.
    bool hasWorkNextFrame() const;
    // Frame time of the earliest timed routine wake-up, if any.
    std::optional<double> nextWakeTime() const { return routines_.nextDueTime(); }
    // Runs after time advances, until the handle ends.
    [[nodiscard]] FrameHooks::Handle addFrameStartHook(std::function<void()> hook) {
        return frameStartHooks_->add(std::move(hook));
    }

    void registerScreen(const std::string& name, ScreenBuilder builder);
    bool hasScreen(const std::string& name) const { return screens_.contains(name); }
    // Takes effect at the end of the frame: the old screen's objects end with
    // their components and routines, then the new screen is built and awoken.
    // An unknown name is reported and the current screen stays.
    void loadScreen(const std::string& name);
    const std::string& screenName() const { return screenName_; }
    Object& root() { return *root_; }
    // The screen's rectangle in pixels.
    Rect screenRect() const;

    void step();
    std::int64_t frameCount() const { return frame_; }

private:
    // Called by components and objects.
    friend class Component;
    friend class Object;
    RoutineId startRoutine(Component& host, Routine routine);
    void componentAdded(Component& component);
    void componentGone(Component& component);
    // A destroy or a component removal waits for the end of the frame.
    void sweepAtFrameEnd() { sweepNeeded_ = true; }

    void startNewComponents();
    void leavePending(Component& component);
    void closePendingGaps();
    void updateComponents();
    bool hasNewsToDraw() const;
    void runWork();
    void runRoutineWakeUps();
    void render();
    void finishFrame();
    void buildScreen(const std::string& name);

    std::unique_ptr<Time> time_;
    std::string dataDirectory_;
    Input input_;
    Settings settings_;
    ScreenMetrics screen_;
    PlatformInfo platform_;
    RoutineScheduler routines_;
    std::shared_ptr<AudioDevice> audio_;
    std::shared_ptr<Web> web_;
    std::shared_ptr<TextMetrics> textMetrics_;
    std::shared_ptr<Midi> midi_;
    bool settlesWork_ = false;
    FrameRenderer* renderer_ = nullptr;
    std::unique_ptr<UserInterface> ui_;
    DrawList noDrawing_;
    const DrawList* lastDrawList_ = nullptr;
    std::int64_t drawListsMade_ = 0;
    bool changed_ = true;
    bool sweepNeeded_ = false;
    std::vector<const Component*> frameWanters_;
    std::shared_ptr<FrameHooks> frameStartHooks_ = std::make_shared<FrameHooks>();
    std::map<std::string, ScreenBuilder> screens_;
    std::optional<std::string> pendingScreen_;
    std::string screenName_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updateList_;
    bool building_ = false;
    std::int64_t frame_ = 0;
    // Declared last so that the objects end before everything they use.
    std::unique_ptr<Object> root_;
};

} // namespace ks

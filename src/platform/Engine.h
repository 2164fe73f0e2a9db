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
class Engine {
public:
    using ScreenBuilder = std::function<void(Object& root)>;

    Engine(std::unique_ptr<Time> time, std::string dataDirectory);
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
        keptList_ = nullptr;
    }
    // What the screen draws now, from the UI layer (empty without one); the
    // render step hands it to the renderer.
    const DrawList& makeDrawList();
    // The list the last frame drew, for hit tests outside pointer events
    // (an instrument's key under a dialog), without a list made for each:
    // kept through the next frame unless something is destroyed or another
    // screen loads. Without one (no renderer) it is made now and kept for
    // the rest of this frame.
    const DrawList& drawList();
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

    void startNewComponents();
    void leavePending(Component& component);
    void closePendingGaps();
    void updateComponents();
    void finishFrame();
    void buildScreen(const std::string& name);
    const DrawList& keepDrawList(std::int64_t lastFrame);

    std::unique_ptr<Time> time_;
    std::string dataDirectory_;
    Input input_;
    Settings settings_;
    ScreenMetrics screen_;
    PlatformInfo platform_;
    RoutineScheduler routines_;
    std::shared_ptr<AudioDevice> audio_;
    std::shared_ptr<Web> web_;
    std::shared_ptr<Midi> midi_;
    bool settlesWork_ = false;
    FrameRenderer* renderer_ = nullptr;
    std::unique_ptr<UserInterface> ui_;
    DrawList noDrawing_;
    // The list drawList() hands out, and the last frame it holds for.
    const DrawList* keptList_ = nullptr;
    std::int64_t keptUntil_ = -1;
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

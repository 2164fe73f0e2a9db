#include "platform/Engine.h"

#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/Log.h"

#include <algorithm>
#include <stdexcept>

namespace ks {

namespace {

std::string preparedDirectory(std::string directory) {
    Files::createDirectory(directory);
    return directory;
}

// The walk starts at an object active in the hierarchy, so each child's own
// flag is all that is left to ask.
void collectComponents(Object& object, std::vector<Component*>& out) {
    if (!object.activeSelf()) {
        return;
    }
    for (const auto& component : object.components()) {
        if (component->hasStarted() && !component->isRemoved() && !component->awakeFailed()) {
            out.push_back(component.get());
        }
    }
    for (const auto& child : object.children()) {
        collectComponents(*child, out);
    }
}

void collectUnawoken(Object& object, std::vector<Component*>& out, auto isUnawoken) {
    for (const auto& component : object.components()) {
        if (isUnawoken(*component)) {
            out.push_back(component.get());
        }
    }
    for (const auto& child : object.children()) {
        collectUnawoken(*child, out, isUnawoken);
    }
}

} // namespace

Engine::Engine(std::unique_ptr<Time> time, std::string dataDirectory, std::string settingsFile)
    : time_(std::move(time)), dataDirectory_(preparedDirectory(std::move(dataDirectory))),
      settings_(settingsFile.empty() ? Files::join(dataDirectory_, "settings.json")
                                     : std::move(settingsFile)),
      root_(std::make_unique<Object>(*this, "root")) {
    root_->rect = RectTransform::fill();
}

Engine::~Engine() {
    root_.reset();
}

AudioDevice& Engine::audio() {
    if (!audio_) {
        throw std::runtime_error("no audio output has been set up");
    }
    return *audio_;
}

Web& Engine::web() {
    if (!web_) {
        throw std::runtime_error("no web access has been set up");
    }
    return *web_;
}

TextMetrics& Engine::textMetrics() {
    if (!textMetrics_) {
        throw std::runtime_error("no text metrics have been set up");
    }
    return *textMetrics_;
}

Midi& Engine::midi() {
    if (!midi_) {
        throw std::runtime_error("no MIDI input has been set up");
    }
    return *midi_;
}

void Engine::setAudio(std::shared_ptr<AudioDevice> audio) {
    audio_ = std::move(audio);
}

const DrawList& Engine::makeDrawList() {
    ++drawListsMade_;
    lastDrawList_ = ui_ ? &ui_->makeDrawList() : &noDrawing_;
    return *lastDrawList_;
}

void Engine::wantFrames(const Component& component, bool wanted) {
    const auto known = std::find(frameWanters_.begin(), frameWanters_.end(), &component);
    if (wanted && known == frameWanters_.end()) {
        frameWanters_.push_back(&component);
    } else if (!wanted && known != frameWanters_.end()) {
        frameWanters_.erase(known);
        // What it changed has come to rest: the next frame draws it.
        markChanged();
    }
}

bool Engine::hasNewsToDraw() const {
    return changed_ || pendingScreen_ || input_.hasQueued() || (midi_ && !midi_->events().empty());
}

bool Engine::hasWorkNextFrame() const {
    return hasNewsToDraw() || !frameWanters_.empty() || routines_.waitsEveryFrame();
}

void Engine::wrapAudio(const AudioWrapper& wrap) {
    if (!audio_) {
        throw std::logic_error("no audio output to wrap");
    }
    auto wrapped = wrap(audio_);
    if (!wrapped) {
        throw std::invalid_argument("wrapping the audio output made no output");
    }
    audio_ = std::move(wrapped);
}

void Engine::registerScreen(const std::string& name, ScreenBuilder builder) {
    screens_[name] = std::move(builder);
}

void Engine::loadScreen(const std::string& name) {
    if (!hasScreen(name)) {
        Log::error("screen '", name, "' is not registered; staying on '", screenName_, "'");
        return;
    }
    pendingScreen_ = name;
}

Rect Engine::screenRect() const {
    return {0.0f, 0.0f, static_cast<float>(screen_.widthPixels),
            static_cast<float>(screen_.heightPixels)};
}

void Engine::step() {
    ++frame_;
    time_->advance();
    frameStartHooks_->runAll();
    if (audio_) {
        guarded([&] { audio_->frameStarted(); });
    }
    if (web_) {
        guarded([&] { web_->poll(); });
    }
    if (midi_) {
        guarded([&] { midi_->poll(); });
    }
    if (hasNewsToDraw() || !frameWanters_.empty()) {
        runWork();
    } else if (routines_.hasDue(frame_, time_->time())) {
        runRoutineWakeUps();
    } else {
        // Keys of the last frame are over even when no one looks.
        input_.deliver(ui_.get());
    }
    if (routines_.resumeEndOfFrame(frame_, time_->time()) > 0) {
        markChanged();
    }
    finishFrame();
    Log::flush();
}

// A frame whose only news is a component that wants every frame (a fade of
// the sound) walks without drawing: what the walk changes is marked and drawn
// by the next frame. A routine that wakes in it is drawn at once (a key struck
// again must show going up between the two strokes), and the next frame lets
// the components see what it changed.
void Engine::runWork() {
    bool draws = hasNewsToDraw();
    input_.deliver(ui_.get());
    startNewComponents();
    draws = draws || changed_;
    changed_ = false;
    updateComponents();
    if (routines_.resumeDue(frame_, time_->time()) > 0) {
        draws = true;
        markChanged();
    }
    if (draws) {
        render();
    }
}

// Nothing changed since the last update walk, so one now would do nothing.
// What the routines change is the next frame's news: its walk lets the
// components see it and its draw list shows it, in the order of a frame.
void Engine::runRoutineWakeUps() {
    input_.deliver(ui_.get());
    if (routines_.resumeDue(frame_, time_->time()) > 0) {
        markChanged();
    }
}

// The list is made with or without a renderer: making it lays out the
// scrolling lists, which a headless run must see as a window does.
void Engine::render() {
    const DrawList& list = makeDrawList();
    if (renderer_) {
        guarded([&] { renderer_->render(list); });
    }
}

RoutineId Engine::startRoutine(Component& host, Routine routine) {
    if (!host.object().activeInHierarchy()) {
        Log::error("routine not started: object '", host.object().name(), "' is inactive");
        return 0;
    }
    return routines_.start(host, std::move(routine), frame_, time_->time());
}

void Engine::componentAdded(Component& component) {
    markChanged();
    component.pendingSlot_ = pendingStart_.size();
    pendingStart_.push_back(&component);
    if (!building_) {
        component.runAwake();
    }
}

void Engine::componentGone(Component& component) {
    wantFrames(component, false);
    leavePending(component);
    routines_.stopAll(component);
}

void Engine::leavePending(Component& component) {
    if (component.pendingSlot_ < pendingStart_.size() &&
        pendingStart_[component.pendingSlot_] == &component) {
        pendingStart_[component.pendingSlot_] = nullptr;
    }
}

// Components added by a start() wait for the next frame. The list is closed
// up once at the end: a screen of thousands of rows starts in one frame.
void Engine::startNewComponents() {
    const std::size_t waiting = pendingStart_.size();
    for (std::size_t i = 0; i < waiting; ++i) {
        Component* component = pendingStart_[i];
        if (!component) {
            continue;
        }
        // A component that failed to wake is never started.
        if (component->awakeFailed()) {
            leavePending(*component);
            continue;
        }
        if (component->isRemoved() || component->hasStarted() ||
            !component->object().activeInHierarchy()) {
            continue;
        }
        component->started_ = true;
        leavePending(*component);
        guarded([&] { component->start(); });
    }
    closePendingGaps();
}

void Engine::closePendingGaps() {
    std::erase(pendingStart_, nullptr);
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        pendingStart_[i]->pendingSlot_ = i;
    }
}

void Engine::updateComponents() {
    // Kept from frame to frame, so that a frame allocates nothing for it.
    std::vector<Component*>& active = updateList_;
    active.clear();
    if (root_->activeInHierarchy()) {
        collectComponents(*root_, active);
    }
    for (Component* component : active) {
        // An earlier update may have hidden this one's object.
        if (!component->isRemoved() && component->object().activeInHierarchy()) {
            guarded([&] { component->update(); });
        }
    }
}

void Engine::finishFrame() {
    if (std::exchange(sweepNeeded_, false)) {
        root_->sweep();
        lastDrawList_ = nullptr;
        markChanged();
    }
    if (pendingScreen_) {
        const std::string name = *std::exchange(pendingScreen_, std::nullopt);
        buildScreen(name);
        markChanged();
    }
}

void Engine::buildScreen(const std::string& name) {
    lastDrawList_ = nullptr;
    root_.reset();
    root_ = std::make_unique<Object>(*this, name);
    root_->rect = RectTransform::fill();
    screenName_ = name;
    building_ = true;
    guarded([&] { screens_.at(name)(*root_); });
    building_ = false;
    std::vector<Component*> unawoken;
    collectUnawoken(*root_, unawoken, [](const Component& c) { return !c.awoken_; });
    for (Component* component : unawoken) {
        component->runAwake();
    }
}

} // namespace ks

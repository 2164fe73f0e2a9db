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

Engine::Engine(std::unique_ptr<Time> time, std::string dataDirectory)
    : time_(std::move(time)), dataDirectory_(preparedDirectory(std::move(dataDirectory))),
      settings_(Files::join(dataDirectory_, "settings.json")),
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
    return ui_ ? ui_->makeDrawList() : noDrawing_;
}

const DrawList& Engine::drawList() {
    return keptList_ && keptUntil_ >= frame_ ? *keptList_ : keepDrawList(frame_);
}

const DrawList& Engine::keepDrawList(std::int64_t lastFrame) {
    keptList_ = &makeDrawList();
    keptUntil_ = lastFrame;
    return *keptList_;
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
    input_.deliver(ui_.get());
    startNewComponents();
    updateComponents();
    routines_.resumeDue(frame_, time_->time());
    if (renderer_) {
        guarded([&] { renderer_->render(keepDrawList(frame_ + 1)); });
    }
    routines_.resumeEndOfFrame(frame_, time_->time());
    finishFrame();
    Log::flush();
}

RoutineId Engine::startRoutine(Component& host, Routine routine) {
    if (!host.object().activeInHierarchy()) {
        Log::error("routine not started: object '", host.object().name(), "' is inactive");
        return 0;
    }
    return routines_.start(host, std::move(routine), frame_, time_->time());
}

void Engine::componentAdded(Component& component) {
    component.pendingSlot_ = pendingStart_.size();
    pendingStart_.push_back(&component);
    if (!building_) {
        component.runAwake();
    }
}

void Engine::componentGone(Component& component) {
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
    // The kept list may point at what is gone.
    if (root_->sweep()) {
        keptList_ = nullptr;
    }
    if (pendingScreen_) {
        const std::string name = *std::exchange(pendingScreen_, std::nullopt);
        buildScreen(name);
    }
}

void Engine::buildScreen(const std::string& name) {
    keptList_ = nullptr;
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

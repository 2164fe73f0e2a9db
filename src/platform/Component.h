#pragma once

#include "platform/Routine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ks {

class Component;
class Engine;
class Object;

using RoutineId = std::int64_t;

// A handle to a component that does not keep it: get() gives null once the
// component has been destroyed. Callbacks and routines that are stored
// elsewhere and may outlive their component hold one instead of a raw pointer.
template <typename T> class WeakRef {
public:
    WeakRef() = default;
    // T is the component or one of its bases.
    explicit WeakRef(T& component);

    T* get() const { return lifetime_.expired() ? nullptr : target_; }
    bool expired() const { return lifetime_.expired(); }

private:
    T* target_ = nullptr;
    std::weak_ptr<const void> lifetime_;
};

// A behaviour attached to an object. The engine calls awake() once when the
// screen's objects have all been created and wired (at once for a component
// added later), start() once before its first frame, and update() on every
// frame that has news (see Engine) while its object is active in the
// hierarchy: an update reacts to what changed, and one that must run every
// frame asks for it with wantFrames. A component whose awake()
// failed is left out of the frame loop: it was never set up.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}

    Object& object() const { return *object_; }
    Engine& engine() const;

    // Runs the routine at once up to its first wait, then from the frame loop.
    // It ends with this component's object (deactivated or destroyed).
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // The next frame walks the tree and draws: for a change made outside
    // the frame's own work (see Engine::markChanged).
    void markChanged() const;
    // Asks for every frame while this component changes things each frame
    // (a fade, a blink); false when it is done. Ends with the component.
    void wantFrames(bool wanted) const;

    bool hasStarted() const { return started_; }
    bool isRemoved() const { return removed_; }
    bool awakeFailed() const { return awakeFailed_; }

    // The class name of the most derived type, without the namespace.
    std::string className() const;

protected:
    // An editor-set field that the design data must fill: throws, naming the
    // field and this component, when it is not set.
    template <typename T> T& required(T* field, std::string_view fieldName) const {
        if (!field) {
            throwMissing(fieldName);
        }
        return *field;
    }

private:
    template <typename T> friend class WeakRef;
    friend class Object;
    friend class Engine;
    [[noreturn]] void throwMissing(std::string_view fieldName) const;
    // Calls awake() once, at the edge of the engine; a failure is logged and
    // keeps this component out of start() and update().
    void runAwake();

    Object* object_ = nullptr;
    bool awoken_ = false;
    bool awakeFailed_ = false;
    bool started_ = false;
    bool removed_ = false;
    // Where the engine keeps this component among those waiting to start,
    // so that taking it out costs the same however many wait.
    std::size_t pendingSlot_ = 0;
    // Shared with no one; WeakRefs watch it to learn when this component ends.
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>(0);
};

template <typename T>
WeakRef<T>::WeakRef(T& component)
    : target_(&component), lifetime_(static_cast<const Component&>(component).lifetime_) {}

// Wraps a callback that something else keeps (another component, an app-wide
// list): it runs with the component while that exists, and does nothing after.
template <typename T, typename Callback> auto whileAlive(T& component, Callback callback) {
    return [self = WeakRef<T>(component), callback = std::move(callback)](auto&&... args) {
        if (T* target = self.get()) {
            callback(*target, std::forward<decltype(args)>(args)...);
        }
    };
}

} // namespace ks

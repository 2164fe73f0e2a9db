#pragma once

#include "platform/Routine.h"

#include <cstdint>

namespace ks {

class Engine;
class Object;

using RoutineId = std::int64_t;

// A behaviour attached to an object. The engine calls awake() once when the
// screen's objects have all been created and wired (at once for a component
// added later), start() once before its first frame, and update() every frame
// while its object is active in the hierarchy.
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

    bool hasStarted() const { return started_; }
    bool isRemoved() const { return removed_; }

private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;
};

} // namespace ks

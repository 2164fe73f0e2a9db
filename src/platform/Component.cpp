#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/Object.h"

namespace ks {

Component::~Component() {
    if (object_) {
        object_->engine().componentGone(*this);
    }
}

Engine& Component::engine() const {
    return object_->engine();
}

RoutineId Component::startRoutine(Routine routine) {
    return engine().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    engine().routines().stop(id);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

} // namespace ks

/*
 * Passes a component's routines, change marks and frame requests to the engine of its object, so
 * these calls need object_ to be set. Waking records failure in a flag that the engine checks
 * before start() and update().
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/Guard.h"
#include "platform/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace ks {

Component::~Component() {
    // Expires the WeakRefs first, so none gives out this component while the engine drops its
    // routines and frame requests.
    lifetime_.reset();
    if (object_) {
        object_->engine().componentGone(*this);
    }
}

Engine& Component::engine() const {
    return object_->engine();
}

RoutineId Component::startRoutine(Routine routine) {
    // Gives 0 when the object is inactive in the hierarchy, and the routine never runs.
    return engine().startRoutine(*this, std::move(routine));
}

void Component::markChanged() const {
    engine().markChanged();
}

void Component::wantFrames(bool wanted) const {
    engine().wantFrames(*this, wanted);
}

void Component::stopRoutine(RoutineId id) {
    engine().routines().stop(id);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

std::string Component::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Qualified names read "ks::test::Foo": keep the class alone.
    if (const auto colon = name.rfind("::"); colon != std::string::npos) {
        name.erase(0, colon + 2);
    }
    return name;
}

void Component::runAwake() {
    // Set before the call, so a failed awake() still counts as done.
    awoken_ = true;
    awakeFailed_ = !guarded([this] { awake(); });
}

void Component::throwMissing(std::string_view fieldName) const {
    const std::string where = object_ ? " on '" + object_->name() + "'" : "";
    throw std::logic_error(className() + where + ": the editor-set field '" +
                           std::string(fieldName) + "' is not set");
}

} // namespace ks

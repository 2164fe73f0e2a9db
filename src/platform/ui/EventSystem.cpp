/*
 * Routes pointer events to the components that handle them. A press hit-tests a freshly built draw
 * list, climbs to the nearest object with a handler and remembers that object's handlers under the
 * pointer's id. Later moves and the release go to the remembered targets, wherever the pointer is
 * by then. Once a move reaches the drag threshold, startDrag may hand the pointer to an ancestor
 * that handles drags. The wheel keeps no state and looks for a ScrollList anew each time.
 */
#include "platform/ui/EventSystem.h"

#include "platform/Engine.h"
#include "platform/Guard.h"
#include "platform/Object.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/ScreenUi.h"
#include "platform/ui/ScrollList.h"

#include <cmath>
#include <functional>

namespace ks {

namespace {

template <typename Wanted> std::vector<Wanted*> componentsOf(Object& object) {
    std::vector<Wanted*> found;
    for (const auto& component : object.components()) {
        // The dynamic_cast lets Wanted be an interface such as PointerHandler, which is not itself
        // a Component.
        if (auto* wanted = dynamic_cast<Wanted*>(component.get());
            wanted && !component->isRemoved()) {
            found.push_back(wanted);
        }
    }
    return found;
}

// The nearest object from `from` upwards with a handler that passes the test.
Object* nearest(Object* from, const std::function<bool(const PointerHandler&)>& test) {
    // Begins with `from` itself; a null `from` skips the loop and finds nothing.
    for (Object* object = from; object; object = object->parent()) {
        for (const PointerHandler* handler : componentsOf<PointerHandler>(*object)) {
            if (test(*handler)) {
                return object;
            }
        }
    }
    return nullptr;
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Handlers that ended or were removed while their pointer was down are skipped.
template <typename Targets, typename Call> void deliver(const Targets& targets, Call call) {
    for (const auto& target : targets) {
        // The handler is a plain pointer into the component, so it is used only after the weak
        // reference proves the component alive. This is asked for each target in turn, because the
        // call before may have removed the next one.
        if (const Component* component = target.component.get();
            component && !component->isRemoved()) {
            guarded([&] { call(*target.handler); });
        }
    }
}

} // namespace

EventSystem& EventSystem::install(Engine& engine) {
    auto ui = std::make_unique<ScreenUi>(engine);
    // Taken while `ui` still points to the ScreenUi; after the move below it is null.
    EventSystem& system = ui->events();
    engine.setUserInterface(std::move(ui));
    return system;
}

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

Object* EventSystem::hitTest(const DrawList& list, Vec2 point) {
    // From the top-most down. (Reverse iterators: clang 14 cannot use
    // libstdc++ 12's range views.)
    for (auto found = list.items.rbegin(); found != list.items.rend(); ++found) {
        const DrawItem& item = *found;
        // The clip has to contain the point as well, so the part of a row that is scrolled out of
        // its list cannot be hit.
        if (item.takesInput && item.rect.contains(point) &&
            (!item.clip || item.clip->contains(point))) {
            return item.source;
        }
    }
    return nullptr;
}

Object* EventSystem::hitTest(Vec2 point) {
    // Built anew for each query, so the hit follows the tree as it is now, not as it was last
    // drawn.
    DrawListBuilder::build(engine_.root(), engine_.screenRect(), hitList_);
    return hitTest(hitList_, point);
}

void EventSystem::handle(const PointerEvent& event) {
    switch (event.phase) {
    case PointerPhase::Down:
        press(event);
        break;
    case PointerPhase::Move:
        move(event);
        break;
    case PointerPhase::Up:
        release(event);
        break;
    case PointerPhase::Wheel:
        wheel(event);
        break;
    }
}

std::vector<EventSystem::Target> EventSystem::targetsOn(Object* object) {
    std::vector<Target> targets;
    if (!object) {
        return targets;
    }
    for (Component* component : componentsOf<Component>(*object)) {
        if (auto* handler = dynamic_cast<PointerHandler*>(component)) {
            // Both views of one object are kept: the component for the weak reference, the handler
            // for the calls.
            targets.push_back({WeakRef(*component), handler});
        }
    }
    return targets;
}

void EventSystem::press(const PointerEvent& event) {
    if (pointers_.contains(event.id)) {
        // The up of this pointer was lost; end the old press first.
        release({event.id, PointerPhase::Up, event.position});
    }
    Object* hit = hitTest(event.position);
    // Any handler will do, so a press on a label without one reaches the button above it in the
    // tree. With no hit the targets stay empty, but the pointer is still recorded.
    Object* owner = nearest(hit, [](const PointerHandler&) { return true; });
    Pointer pointer{targetsOn(owner), event};
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerDown(event); });
    pointers_[event.id] = std::move(pointer);
}

void EventSystem::move(const PointerEvent& event) {
    auto found = pointers_.find(event.id);
    if (found == pointers_.end()) {
        return;
    }
    Pointer& pointer = found->second;
    if (!pointer.dragging) {
        // Measured from the press, not from the last move, so slow small moves add up. Once
        // dragging is set, coming back near the start does not end the drag.
        if (distance(event.position, pointer.down.position) < dragThreshold) {
            return;
        }
        pointer.dragging = true;
        startDrag(pointer, event);
    }
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerDrag(event); });
}

void EventSystem::startDrag(Pointer& pointer, const PointerEvent& event) {
    Object* pressed = nullptr;
    for (const Target& target : pointer.targets) {
        if (const Component* component = target.component.get()) {
            if (target.handler->handlesDrag()) {
                return; // the press handles its own drag
            }
            // The targets all come from one object, so any live one names it. If none is left, the
            // search below starts from null and the pointer stays where it is.
            pressed = &component->object();
        }
    }
    // Starts at the parent because the pressed object's own live handlers have just been asked.
    Object* taker = nearest(pressed ? pressed->parent() : nullptr,
                            [](const PointerHandler& handler) { return handler.handlesDrag(); });
    if (!taker) {
        return;
    }
    // The order matters: the old targets are cancelled while they are still listed, so that a
    // button forgets its press and does not click. The new ones then get the original press, and
    // the drag they receive next from move starts where the finger went down.
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerCancel(event); });
    pointer.targets = targetsOn(taker);
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerDown(pointer.down); });
}

void EventSystem::release(const PointerEvent& event) {
    auto found = pointers_.find(event.id);
    if (found == pointers_.end()) {
        return;
    }
    // Taken out of the map before the handlers run, so that a handler which causes further pointer
    // events finds this press already ended and cannot disturb the targets being looped over.
    const Pointer pointer = std::move(found->second);
    pointers_.erase(found);
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerUp(event); });
}

void EventSystem::wheel(const PointerEvent& event) {
    // Climbs from the hit object to the innermost ScrollList, which alone gets the wheel; a list
    // around it is not asked, and a wheel over nothing that takes input does nothing.
    for (Object* object = hitTest(event.position); object; object = object->parent()) {
        if (auto* list = object->getComponent<ScrollList>()) {
            guarded([&] { list->onWheel(event.wheelDelta); });
            return;
        }
    }
}

} // namespace ks

#include "platform/ui/EventSystem.h"

#include "platform/Engine.h"
#include "platform/Guard.h"
#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <functional>
#include <optional>

namespace ks {

namespace {

bool takesInput(const Object& object) {
    for (const auto& component : object.components()) {
        if (component->isRemoved()) {
            continue;
        }
        if (const auto* image = dynamic_cast<const Image*>(component.get())) {
            if (image->raycastTarget) {
                return true;
            }
        } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
            if (text->raycastTarget) {
                return true;
            }
        } else if (dynamic_cast<const PointerHandler*>(component.get())) {
            return true;
        }
    }
    return false;
}

Object* topMost(Object& object, const Rect& parentRect, const std::optional<Rect>& clip,
                Vec2 point) {
    if (!object.activeSelf() || object.isDestroyed()) {
        return nullptr;
    }
    const Rect rect = object.rect.resolve(parentRect);
    const std::optional<Rect> inner = Layout::childClip(object, rect, clip);
    if (!inner || inner->contains(point)) {
        const auto& children = object.children();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (Object* hit = topMost(**child, rect, inner, point)) {
                return hit;
            }
        }
    }
    const bool visible = !clip || clip->contains(point);
    return visible && rect.contains(point) && takesInput(object) ? &object : nullptr;
}

template <typename Wanted> std::vector<Wanted*> componentsOf(Object& object) {
    std::vector<Wanted*> found;
    for (const auto& component : object.components()) {
        if (auto* wanted = dynamic_cast<Wanted*>(component.get());
            wanted && !component->isRemoved()) {
            found.push_back(wanted);
        }
    }
    return found;
}

// The nearest object from `from` upwards with a handler that passes the test.
Object* nearest(Object* from, const std::function<bool(const PointerHandler&)>& test) {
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
        if (const Component* component = target.component.get();
            component && !component->isRemoved()) {
            guarded([&] { call(*target.handler); });
        }
    }
}

} // namespace

EventSystem& EventSystem::install(Engine& engine) {
    auto system = std::make_shared<EventSystem>(engine);
    engine.input().setPointerHandler(
        [system](const PointerEvent& event) { system->handle(event); });
    return *system;
}

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

Object* EventSystem::hitTest(Object& root, Vec2 point) {
    return topMost(root, root.engine().screenRect(), std::nullopt, point);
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
    Object* hit = hitTest(engine_.root(), event.position);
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
            pressed = &component->object();
        }
    }
    Object* taker = nearest(pressed ? pressed->parent() : nullptr,
                            [](const PointerHandler& handler) { return handler.handlesDrag(); });
    if (!taker) {
        return;
    }
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerCancel(event); });
    pointer.targets = targetsOn(taker);
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerDown(pointer.down); });
}

void EventSystem::release(const PointerEvent& event) {
    auto found = pointers_.find(event.id);
    if (found == pointers_.end()) {
        return;
    }
    const Pointer pointer = std::move(found->second);
    pointers_.erase(found);
    deliver(pointer.targets, [&](PointerHandler& handler) { handler.onPointerUp(event); });
}

void EventSystem::wheel(const PointerEvent& event) {
    for (Object* object = hitTest(engine_.root(), event.position); object;
         object = object->parent()) {
        if (auto* list = object->getComponent<ScrollList>()) {
            guarded([&] { list->onWheel(event.wheelDelta); });
            return;
        }
    }
}

} // namespace ks

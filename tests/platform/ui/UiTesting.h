#pragma once

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/PointerHandler.h"

#include <string>
#include <vector>

namespace ks::test {

// Queues one pointer event for the next frame.
inline void queue(Engine& engine, int id, PointerPhase phase, Vec2 position, float wheel = 0.0f) {
    engine.input().queuePointer({id, phase, position, wheel});
}

// Records the pointer events it gets as "<object> <event> <pointer id>".
class RecordingHandler : public Component, public PointerHandler {
public:
    explicit RecordingHandler(std::vector<std::string>& log) : log_(log) {}
    void onPointerDown(const PointerEvent& event) override { record("down", event); }
    void onPointerUp(const PointerEvent& event) override { record("up", event); }
    void onPointerDrag(const PointerEvent& event) override { record("drag", event); }
    void onPointerCancel(const PointerEvent& event) override { record("cancel", event); }

private:
    void record(const char* what, const PointerEvent& event) {
        log_.push_back(object().name() + " " + what + " " + std::to_string(event.id));
    }
    std::vector<std::string>& log_;
};

// A child placed by its top-left corner and size inside its parent.
inline Object& place(Object& parent, const char* name, Rect rect) {
    Object& object = parent.createChild(name);
    object.rect = RectTransform::at({0.0f, 0.0f}, {rect.width, rect.height}, {rect.x, rect.y});
    return object;
}

} // namespace ks::test

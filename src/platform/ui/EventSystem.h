#pragma once

#include "platform/Component.h"
#include "platform/DrawList.h"
#include "platform/Geometry.h"
#include "platform/Input.h"

#include <map>
#include <memory>
#include <vector>

namespace ks {

class Engine;
class Object;
class PointerHandler;

// Routes the engine's pointer events to the objects on screen. A pointer's
// down goes to the handlers (every component implementing PointerHandler) of
// the top-most visible object under it that takes input, or of its nearest
// ancestor that has handlers; its drags and its up go to the same handlers,
// wherever the pointer is by then. Each pointer id (mouse 0, touch fingers
// their own) is followed on its own. A drag that leaves the press behind is
// taken over by the nearest ancestor that handles drags (a scrolling list):
// the press is cancelled and the drag and the up go there. The wheel scrolls
// the list under the pointer.
class EventSystem {
public:
    // Gives the engine a UI layer (a ScreenUi) whose event system receives
    // the engine's pointer events. The engine keeps it; the reference is
    // valid until the next install.
    static EventSystem& install(Engine& engine);
    explicit EventSystem(Engine& engine);

    // The source of the top-most item of the list under the point that takes
    // input, or null. Top-most is the last drawn: later siblings lie over
    // earlier ones and children over their parents (see DrawListBuilder for
    // what takes input); the list leaves out hidden objects with all below
    // them, and a point outside an item's clip misses it.
    static Object* hitTest(const DrawList& list, Vec2 point);

    void handle(const PointerEvent& event);

    // Pixels a pointer travels before its moves count as a drag.
    float dragThreshold = 10.0f;
    // How many pointers are down.
    std::size_t pointersDown() const { return pointers_.size(); }

private:
    // The component expires when it ends, so a pointer held on it is dropped safely.
    struct Target {
        WeakRef<Component> component;
        PointerHandler* handler;
    };
    struct Pointer {
        std::vector<Target> targets;
        PointerEvent down;
        bool dragging = false;
    };

    static std::vector<Target> targetsOn(Object* object);
    // The screen as it is now; the tree may have changed since the last frame.
    Object* hitTest(Vec2 point);
    void press(const PointerEvent& event);
    void move(const PointerEvent& event);
    void release(const PointerEvent& event);
    void wheel(const PointerEvent& event);
    void startDrag(Pointer& pointer, const PointerEvent& event);

    Engine& engine_;
    std::map<int, Pointer> pointers_;
    DrawList hitList_;
};

} // namespace ks

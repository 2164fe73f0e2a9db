#pragma once

#include "platform/Geometry.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace ks {

class UserInterface;

enum class PointerPhase { Down, Move, Up, Wheel };

// One pointer event in screen pixels. Mouse buttons and touch fingers each
// have their own id, so several pointers can be down at once.
struct PointerEvent {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{};
    float wheelDelta = 0.0f;
};

// Input queued by a back end between frames and delivered at the start of
// the next one.
class Input {
public:
    void queuePointer(const PointerEvent& event) { pointerQueue_.push_back(event); }
    // Computer keyboard key by its name in lower case ("z", "x", "escape", ...).
    void queueKey(const std::string& key, bool down) { keyQueue_.push_back({key, down}); }

    // A file dropped on the window, by its path.
    void queueDroppedFile(const std::string& path) { dropQueue_.push_back(path); }

    // The key went down / up during this frame.
    bool keyDown(const std::string& key) const { return downThisFrame_.contains(key); }
    bool keyUp(const std::string& key) const { return upThisFrame_.contains(key); }
    // The files dropped during this frame, in the order they came.
    const std::vector<std::string>& droppedFiles() const { return droppedThisFrame_; }

    // Something waits to be delivered.
    bool hasQueued() const {
        return !pointerQueue_.empty() || !keyQueue_.empty() || !dropQueue_.empty();
    }
    // Called by the engine at the start of a frame: the queued keys become
    // this frame's, and the pointer events go to the UI layer (if any) in the
    // order they came.
    void deliver(UserInterface* ui);

private:
    struct KeyEvent {
        std::string key;
        bool down;
    };
    std::deque<PointerEvent> pointerQueue_;
    std::deque<KeyEvent> keyQueue_;
    std::set<std::string> downThisFrame_;
    std::set<std::string> upThisFrame_;
    std::vector<std::string> dropQueue_;
    std::vector<std::string> droppedThisFrame_;
};

} // namespace ks

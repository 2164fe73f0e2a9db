#pragma once

#include "platform/Component.h"
#include "platform/ui/PointerHandler.h"

#include <functional>
#include <vector>

namespace ks {

// A clickable object: a pointer that goes down and comes up on it clicks.
// Click actions bound by the screen's design data stay for the screen's life;
// actions that code attaches can be removed together.
class Button : public Component, public PointerHandler {
public:
    using Action = std::function<void()>;

    void addDesignAction(Action action) { designActions_.push_back(std::move(action)); }
    void addAction(Action action) { codeActions_.push_back(std::move(action)); }
    void removeAllCodeActions() { codeActions_.clear(); }

    // Runs the design actions, then the code actions, in the order bound.
    void click();

    bool interactable = true;

    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    // A list that scrolls away from under the press does not click.
    void onPointerCancel(const PointerEvent& event) override;

private:
    std::vector<Action> designActions_;
    std::vector<Action> codeActions_;
    int pressedPointer_ = -1;
};

} // namespace ks

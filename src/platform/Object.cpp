/*
 * Keeps a tree in which each object owns its children and components, while parent_ points back
 * without owning. When a subtree stops being active, by its flag or by a move under an inactive
 * parent, the routines of its components are stopped. Removal takes two steps: removeComponent()
 * and destroy() mark, and sweep() later frees what is marked.
 */
#include "platform/Object.h"

#include "platform/Engine.h"

#include <algorithm>

namespace ks {

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Object::~Object() {
    // Components first: they may still look at their object while they end.
    components_.clear();
    children_.clear();
}

bool Object::activeInHierarchy() const {
    for (const Object* object = this; object; object = object->parent_) {
        if (!object->active_) {
            return false;
        }
    }
    return true;
}

void Object::setActive(bool active) {
    if (active == active_) {
        return;
    }
    // Asked before the flag changes. Below an inactive ancestor this is false, and clearing the
    // flag then ends no routines, as nothing here stops being active.
    const bool wasActive = activeInHierarchy();
    active_ = active;
    if (wasActive && !active) {
        stopRoutinesBelow();
    }
}

void Object::stopRoutinesBelow() {
    for (const auto& component : components_) {
        engine_.routines().stopAll(*component);
    }
    for (const auto& child : children_) {
        child->stopRoutinesBelow();
    }
}

Object& Object::createChild(std::string name) {
    auto child = std::make_unique<Object>(engine_, std::move(name));
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

void Object::setParent(Object& parent) {
    if (!parent_ || &parent == parent_) {
        return;
    }
    for (const Object* ancestor = &parent; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == this) {
            return; // would make a cycle
        }
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& child) { return child.get() == this; });
    // Ownership is taken out of the list first; erasing the entry while it still owned this object
    // would delete it in the middle of the move.
    std::unique_ptr<Object> self = std::move(*it);
    siblings.erase(it);
    // parent_ still names the old parent here, so this is the state before the move, to compare
    // with the state after it.
    const bool wasActive = activeInHierarchy();
    parent_ = &parent;
    parent.children_.push_back(std::move(self));
    if (wasActive && !activeInHierarchy()) {
        stopRoutinesBelow();
    }
}

int Object::siblingIndex() const {
    if (!parent_) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void Object::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    components_.push_back(std::move(component));
    engine_.componentAdded(*components_.back());
}

void Object::removeComponent(Component& component) {
    component.removed_ = true;
    engine_.routines().stopAll(component);
}

void Object::destroy() {
    if (parent_) {
        // Only a mark, which the parent's sweep() acts on. An object without a parent is in no
        // children list, so the call leaves it unchanged.
        destroyed_ = true;
    }
}

Object* Object::find(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
        if (Object* found = child->find(name)) {
            return found;
        }
    }
    return nullptr;
}

bool Object::sweep() {
    // The two counts are added before the comparison with 0, so both lists are swept even when the
    // first one lost something.
    bool removed =
        std::erase_if(components_, [](const auto& component) { return component->isRemoved(); }) +
            std::erase_if(children_, [](const auto& child) { return child->destroyed_; }) >
        0;
    for (const auto& child : children_) {
        // The call stands first so that it runs for each child; with removed in front, || would
        // skip the remaining subtrees after the first hit.
        removed = child->sweep() || removed;
    }
    return removed;
}

} // namespace ks

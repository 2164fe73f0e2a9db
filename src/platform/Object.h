#pragma once

#include "platform/Component.h"
#include "platform/RectTransform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks {

class Engine;

// A node of a screen: a name, an own active flag, a parent with ordered
// children, the components it owns and its layout rectangle.
class Object {
public:
    Object(Engine& engine, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The own flag; an object is active in the hierarchy when it and all its
    // ancestors are. Deactivation ends the routines of every component that
    // stops being active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object& createChild(std::string name);
    // Moves this object to the end of another parent's children; the local
    // placement (its rectangle relative to the parent) is kept.
    void setParent(Object& parent);
    int siblingIndex() const;

    template <typename T, typename... Args> T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        attach(std::move(component));
        return result;
    }
    template <typename T> T* getComponent() const {
        for (const auto& component : components_) {
            if (auto* found = dynamic_cast<T*>(component.get()); found && !found->isRemoved()) {
                return found;
            }
        }
        return nullptr;
    }
    // The first component of type T on this object or below it, depth first.
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) {
            return nullptr;
        }
        if (T* own = getComponent<T>()) {
            return own;
        }
        for (const auto& child : children_) {
            if (T* found = child->getComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Takes effect at the end of the frame.
    void removeComponent(Component& component);

    // Takes effect at the end of the frame, with all children.
    void destroy();
    bool isDestroyed() const { return destroyed_; }

    // The first object of that name below this one, depth first.
    Object* find(std::string_view name) const;

    RectTransform rect;

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> component);
    void stopRoutinesBelow();
    // Removes what was destroyed below; true when anything was.
    bool sweep();

    Engine& engine_;
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace ks

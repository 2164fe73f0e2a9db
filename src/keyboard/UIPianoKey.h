#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/ui/PointerHandler.h"

#include <functional>
#include <set>
#include <string>

namespace ks {

class Image;

// One key of the on-screen keyboard: colours its picture on request, shows
// its number name on its label and reports pointer presses by key number
// (the name of its object).
class UIPianoKey : public Component, public PointerHandler {
public:
    using KeyCallback = std::function<void(const std::string& keyNumber)>;

    KeyCallback onKeyPress;
    KeyCallback onKeyUnPress;
    // The picture on the key's own object; null when the object has none.
    Image* keyImage = nullptr;
    // The picture's colour as designed, taken when the key is attached.
    Color defaultColor;
    std::string numberName;

    void awake() override;

    void setHighlight(const Color& color);
    void resetHighlight();
    // Shows the text on the key's label and keeps it in numberName.
    void setNumberName(const std::string& v);
    const std::string& getNumberName() const { return numberName; }

    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    // Pointers that went down on this key and are not lifted yet; several
    // fingers may hold the same key.
    std::set<int> heldPointers_;
};

} // namespace ks

#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/ui/PointerHandler.h"

#include <string>

namespace ks {

class Clipboard;
class Text;

// A read-only field of multi-line text that the user can select and copy.
// A click on it selects all of its text (as does selectAll()); Ctrl+C (or
// copy()) puts the selection on the clipboard. The text is shown by a
// Text component, which wraps its lines.
class InputField : public Component, public PointerHandler {
public:
    // The label that shows the text; the first Text on this object or below
    // it when unset.
    Text* textComponent = nullptr;
    // Where copy() puts the selection; the app gives its platform's clipboard.
    Clipboard* clipboard = nullptr;
    // Drawn behind the text while it is selected.
    Color selectionColor{0.6f, 0.75f, 1.0f, 1.0f};

    const std::string& text() const { return text_; }
    // Replaces the text and drops the selection.
    void setText(std::string text);

    void selectAll();
    void deselect();
    bool hasSelection() const { return selected_; }
    // The selected text; empty without a selection.
    std::string selectedText() const { return selected_ ? text_ : std::string(); }
    // Puts the selection on the clipboard; false when there was nothing to copy
    // or no clipboard (reported in the log).
    bool copy();

    void awake() override;
    // Ctrl+C copies while this field has a selection.
    void update() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    void showText();

    std::string text_;
    bool selected_ = false;
    int pressedPointer_ = -1;
};

} // namespace ks

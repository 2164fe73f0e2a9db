#pragma once

#include "platform/Component.h"

namespace ks {

// Sizes the text of a key's label (its object, a child of the key) from the
// key's width on the screen, so that the number stays in proportion to the
// key however the fitting sizes the keyboard.
class KeyLabel : public Component {
public:
    // Font size as a share of the key's width; design data.
    float widthShare = 0.4f;
    // The least text height, in millimetres at the screen's density; 0: none.
    float minimumHeightMM = 0.0f;

    // Sets the label's font size from the key's current width, no larger
    // than the label's own height, and not below the minimum unless the
    // number would then be wider than its key.
    void fit();
};

} // namespace ks

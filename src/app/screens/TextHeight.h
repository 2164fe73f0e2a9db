#pragma once

#include "platform/Component.h"

namespace ks {

class Text;
class TextMetrics;

// Keeps a label of unwrapped lines as tall as its lines, so that a scrolling
// list that holds it scrolls through all of them.
class TextHeight : public Component {
public:
    // Design data: the label on this object.
    Text* text = nullptr;

    void update() override;

    // The height of the lines at the font size, as the renderer spaces them.
    static float heightOf(const Text& text, TextMetrics& metrics);
};

} // namespace ks

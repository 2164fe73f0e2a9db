#pragma once

#include "platform/Component.h"

namespace ks {

// Escape as "back", as desktop programs have it: it closes the dialog or card
// that shows, else leaves the screen for the library, by pressing the button
// that does so (the first of closers, then back buttons, that can be pressed now).
class EscapeBack : public Component {
public:
    void update() override;
};

} // namespace ks

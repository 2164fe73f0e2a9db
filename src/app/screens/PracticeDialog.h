#pragma once

#include "platform/Geometry.h"

namespace ks {

class Object;
class PracticeOptions;
class UnitLayout;

// Design data of the lesson screen's practice card: the speed of the
// demonstration and the keys' labels, each a row of choices, and the
// button that opens the card.
class PracticeDialog {
public:
    // The card on a shade, hidden at first, over everything built before it.
    static Object& build(Object& parent, PracticeOptions& options);
    // The button that shows the card.
    static Object& buildOpenButton(Object& parent, PracticeOptions& options);
    // The shade over the given rectangle (units from the screen's top-left)
    // and the card in its middle: each row's caption beside its choices
    // where the room is wide enough, else above them.
    static void place(const UnitLayout& u, Object& dialog, const Rect& shade);
};

} // namespace ks

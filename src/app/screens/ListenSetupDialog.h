#pragma once

#include "platform/Geometry.h"

namespace ks {

class ListenSetup;
class Object;
class UnitLayout;

// Design data of the listening set-up: a card in the practice card's place
// asking for any C, with what was heard, the microphone's level as a bar,
// and a button that skips the set-up or, once a C was heard, closes it.
class ListenSetupDialog {
public:
    // The card, hidden at first, on the practice card's shade in place of
    // the practice card.
    static Object& build(Object& practiceDialog, ListenSetup& setup);
    // In the middle of the room given (units, the shade's own).
    static void place(const UnitLayout& u, Object& card, const Rect& room);
};

} // namespace ks

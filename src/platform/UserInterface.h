#pragma once

#include "platform/Input.h"

namespace ks {

struct DrawList;

// The UI layer as the engine sees it: it takes the frame's pointer events
// and says what the frame draws.
class UserInterface {
public:
    virtual ~UserInterface() = default;
    virtual void handlePointer(const PointerEvent& event) = 0;
    // Lays the screen out and lists what it draws now; the list holds until
    // the next call or until the tree changes.
    virtual const DrawList& makeDrawList() = 0;
};

} // namespace ks

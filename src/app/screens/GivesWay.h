#pragma once

#include "platform/Component.h"

namespace ks {

class Object;

// Hides a part of the screen while a card shows in its place, and shows it
// again when the card goes: the card never lies over it.
class GivesWay : public Component {
public:
    // Design data.
    Object* card = nullptr;
    Object* part = nullptr;

    void update() override;
};

} // namespace ks

#pragma once

#include "platform/Component.h"

namespace ks {

class Object;

// Hides a part of the screen while a card shows over it, and shows it again
// when the card goes or moves off it: the card never lies over half of it.
class GivesWay : public Component {
public:
    // Design data.
    Object* card = nullptr;
    Object* part = nullptr;

    void update() override;
};

} // namespace ks

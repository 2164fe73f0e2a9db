#include "app/screens/GivesWay.h"

#include "platform/Object.h"

namespace ks {

void GivesWay::update() {
    const bool free = !required(card, "card").activeSelf();
    if (required(part, "part").activeSelf() != free) {
        part->setActive(free);
    }
}

} // namespace ks

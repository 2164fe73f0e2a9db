/*
 * Shows a part only while its card is inactive or their screen rectangles share no area; merely
 * touching edges count as free.
 */
#include "app/screens/GivesWay.h"

#include "platform/Object.h"
#include "platform/ui/Layout.h"

namespace ks {

void GivesWay::update() {
    const Object& over = required(card, "card");
    const Rect shared =
        Layout::intersection(Layout::screenRect(over), Layout::screenRect(required(part, "part")));
    const bool free = !over.activeSelf() || shared.width <= 0.0f || shared.height <= 0.0f;
    if (part->activeSelf() != free) {
        part->setActive(free);
    }
}

} // namespace ks

/*
 * Shows a hand with at most one finger object active. showFinger switches all of them off, then
 * the wanted one on, and the hand itself last.
 */
#include "widgets/UIHand.h"

#include "platform/Object.h"

#include <stdexcept>
#include <string>

namespace ks {

namespace {
constexpr int firstFinger = 1;
constexpr int lastFinger = 5;
std::string fingerField(int finger) {
    return "fingers[" + std::to_string(finger - 1) + "]";
}

} // namespace

void UIHand::start() {
    // A hint given before start runs must stay visible, so only a hand without one is hidden.
    if (!hintGiven_) {
        hide();
    }
}

void UIHand::showFinger(int n) {
    hintGiven_ = true;
    hideAllFingers();
    // Fingers count from 1 and the list from 0, so 3 selects fingers[2]. A number outside 1 to 5
    // shows the hand with no finger active.
    if (n >= firstFinger && n <= lastFinger) {
        if (static_cast<std::size_t>(n) > fingers.size()) {
            throw std::out_of_range("UIHand has no object for finger " + std::to_string(n) +
                                    " (it has " + std::to_string(fingers.size()) + ")");
        }
        required(fingers[static_cast<std::size_t>(n - 1)], fingerField(n)).setActive(true);
    }
    object().setActive(true);
}

void UIHand::hide() {
    object().setActive(false);
}

void UIHand::hideAllFingers() {
    for (std::size_t i = 0; i < fingers.size(); ++i) {
        required(fingers[i], fingerField(static_cast<int>(i) + 1)).setActive(false);
    }
}

} // namespace ks

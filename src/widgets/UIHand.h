#pragma once

#include "platform/Component.h"

#include <vector>

namespace ks {

class Object;

// A hand with one object per finger; shows which finger plays the expected note.
class UIHand : public Component {
public:
    // Editor-set: the finger objects in finger order (element 0 is finger 1).
    std::vector<Object*> fingers;

    // Hides the hand, unless a hint was already given: a hand that was hidden
    // in the design starts only when the first hint shows it.
    void start() override;

    // Shows the hand with finger n (1 to 5) alone; any other n shows the hand
    // with no finger.
    void showFinger(int n);
    void hide();
    // Hides every finger object; the hand itself stays as it is.
    void hideAllFingers();

private:
    bool hintGiven_ = false;
};

} // namespace ks

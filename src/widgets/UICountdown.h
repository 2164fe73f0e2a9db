#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>
#include <string>

namespace ks {

class Text;

// A label that counts down ("3...", "2...", "1...", "0...") and then calls
// back. The routine is hosted by the caller, so the countdown's own object can
// be hidden before and after it.
class UICountdown : public Component {
public:
    // Editor-set: the label that shows the count.
    Text* text = nullptr;

    // Keeps the engine's start() visible next to the countdown's own start.
    using Component::start;

    // A routine for the caller to run: shows this object, counts from n down
    // to 0 one second per number, holds "0..." for 0.2 s, then shows "0",
    // hides this object and calls onDone once. Stopped early, the object stays
    // as it is and onDone is never called. Throws, naming the field, when the
    // label is not set.
    Routine start(int n, std::function<void()> onDone);

private:
    // The caller's routine may outlive this component: after every wait it
    // ends without touching anything once the countdown is gone.
    static Routine count(WeakRef<UICountdown> self, int n, std::function<void()> onDone);
    void show(const std::string& label);
    static std::string label(int i);
};

} // namespace ks

#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>
#include <memory>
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
    // as it is and onDone is never called.
    Routine start(int n, std::function<void()> onDone);

private:
    Routine count(int n, std::function<void()> onDone, std::weak_ptr<bool> alive);
    static std::string label(int i);

    // The caller's routine may outlive this component; it checks this after
    // every wait and ends without touching anything once the countdown is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ks

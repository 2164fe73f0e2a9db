#include "widgets/UICountdown.h"

#include "platform/Object.h"
#include "platform/ui/Text.h"

namespace ks {

namespace {
constexpr double stepSeconds = 1.0;
constexpr double lastHoldSeconds = 0.2;
} // namespace

Routine UICountdown::start(int n, std::function<void()> onDone) {
    return count(n, std::move(onDone), alive_);
}

Routine UICountdown::count(int n, std::function<void()> onDone, std::weak_ptr<bool> alive) {
    object().setActive(true);
    for (int i = n; i > 0; --i) {
        text->text = label(i);
        co_await seconds(stepSeconds);
        if (alive.expired()) {
            co_return;
        }
    }
    // A negative start leaves the label as it was.
    if (n >= 0) {
        text->text = label(0);
    }
    co_await seconds(lastHoldSeconds);
    if (alive.expired()) {
        co_return;
    }
    // Built first: assigning the literal trips a false -Wrestrict in GCC 12.
    text->text = std::string("0");
    object().setActive(false);
    if (onDone) {
        onDone();
    }
}

std::string UICountdown::label(int i) {
    return std::to_string(i) + "...";
}

} // namespace ks

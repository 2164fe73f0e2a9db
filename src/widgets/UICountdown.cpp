/*
 * Drives a label through a countdown as a coroutine that the caller runs. start checks the label
 * and hands over to count, which writes each number through show and looks its weak reference up
 * again after each wait.
 */
#include "widgets/UICountdown.h"

#include "platform/Object.h"
#include "platform/ui/Text.h"

namespace ks {

namespace {
constexpr double stepSeconds = 1.0;
constexpr double lastHoldSeconds = 0.2;
} // namespace

Routine UICountdown::start(int n, std::function<void()> onDone) {
    // start is not itself a coroutine, so a missing label throws at the call and not when the
    // routine first runs.
    required(text, "text");
    return count(WeakRef(*this), n, std::move(onDone));
}

Routine UICountdown::count(WeakRef<UICountdown> self, int n, std::function<void()> onDone) {
    UICountdown* countdown = self.get();
    if (!countdown) {
        co_return;
    }
    countdown->object().setActive(true);
    // From 3, the numbers 3, 2 and 1 take a second each and "0..." takes 0.2, so 3.2 seconds in
    // all; from 0 the loop is skipped.
    for (int i = n; i > 0; --i) {
        countdown->show(label(i));
        co_await seconds(stepSeconds);
        countdown = self.get();
        if (!countdown) {
            co_return;
        }
    }
    // A negative start leaves the label as it was.
    if (n >= 0) {
        countdown->show(label(0));
    }
    co_await seconds(lastHoldSeconds);
    countdown = self.get();
    if (!countdown) {
        co_return;
    }
    // Built first: assigning the literal trips a false -Wrestrict in GCC 12.
    countdown->show(std::string("0"));
    countdown->object().setActive(false);
    if (onDone) {
        onDone();
    }
}

void UICountdown::show(const std::string& label) {
    required(text, "text").text = label;
}

std::string UICountdown::label(int i) {
    return std::to_string(i) + "...";
}

} // namespace ks

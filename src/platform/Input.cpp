/*
 * Moves what was queued since the last delivery into this frame's state, keys and dropped files
 * before pointer events, so pointer handlers already see them.
 */
#include "platform/Input.h"

#include "platform/Guard.h"
#include "platform/UserInterface.h"

#include <utility>

namespace ks {

void Input::deliver(UserInterface* ui) {
    downThisFrame_.clear();
    upThisFrame_.clear();
    droppedThisFrame_ = std::exchange(dropQueue_, {});
    while (!keyQueue_.empty()) {
        const KeyEvent event = keyQueue_.front();
        keyQueue_.pop_front();
        (event.down ? downThisFrame_ : upThisFrame_).insert(event.key);
    }
    while (!pointerQueue_.empty()) {
        const PointerEvent event = pointerQueue_.front();
        // Popped before the call, so the queue stays consistent if the handler throws.
        pointerQueue_.pop_front();
        if (ui) {
            guarded([&] { ui->handlePointer(event); });
        }
    }
}

} // namespace ks

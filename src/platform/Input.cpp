#include "platform/Input.h"

#include "platform/Guard.h"

namespace ks {

void Input::deliver() {
    downThisFrame_.clear();
    upThisFrame_.clear();
    while (!keyQueue_.empty()) {
        const KeyEvent event = keyQueue_.front();
        keyQueue_.pop_front();
        (event.down ? downThisFrame_ : upThisFrame_).insert(event.key);
    }
    while (!pointerQueue_.empty()) {
        const PointerEvent event = pointerQueue_.front();
        pointerQueue_.pop_front();
        if (pointerHandler_) {
            guarded([&] { pointerHandler_(event); });
        }
    }
}

} // namespace ks

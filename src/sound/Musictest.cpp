/*
 * Each update polls two keys and passes what keyDown and keyUp report to the piano by note name; a
 * missing piano is noticed only when one of them reports.
 */
#include "sound/Musictest.h"

#include "platform/Engine.h"

namespace ks {

void Musictest::update() {
    const Input& input = engine().input();
    if (input.keyDown("z")) {
        target().onButtonPress("D1", 1);
    }
    if (input.keyUp("z")) {
        target().onButtonUnPress("D1");
    }
    if (input.keyDown("x")) {
        target().onButtonPress("F3", 1);
    }
    if (input.keyUp("x")) {
        target().onButtonUnPress("F3");
    }
}

Piano& Musictest::target() const {
    return required(piano, "piano");
}

} // namespace ks

/*
 * Forwards a screen name unchanged to the engine's screen loading.
 */
#include "widgets/MainTest.h"

#include "platform/Engine.h"

namespace ks {

void MainTest::loadScene(const std::string& name) {
    engine().loadScreen(name);
}

} // namespace ks

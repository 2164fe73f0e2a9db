/*
 * Each advance() reads the steady clock once, so time() and deltaTime() hold still through a frame
 * while realtimeSinceStartup() moves on.
 */
#include "platform/SystemTime.h"

namespace ks {

SystemTime::SystemTime() : startup_(std::chrono::steady_clock::now()) {}

void SystemTime::advance() {
    const double now = realtimeSinceStartup();
    delta_ = now - frameTime_;
    frameTime_ = now;
}

double SystemTime::realtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startup_).count();
}

} // namespace ks

#include "widgets/NotificationManager.h"

#include "platform/Engine.h"

namespace ks {

std::shared_ptr<DailyReminder> NotificationManager::instance;

void NotificationManager::awake() {
    // The platform is read now: the reminder must not reach the engine later.
    instance = std::make_shared<DailyReminder>(engine().platform().isIOS);
}

} // namespace ks

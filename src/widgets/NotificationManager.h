#pragma once

#include "platform/Component.h"
#include "widgets/DailyReminder.h"

#include <memory>

namespace ks {

// Keeps the learner's daily reminder in step with the lessons. Callers reach
// the reminder through instance and skip the call when it is not set.
class NotificationManager : public Component {
public:
    // App-wide: the reminder made by the most recently created component. It is
    // shared rather than a pointer to the component, so it stays valid after
    // the component's screen is left; it is never cleared.
    static std::shared_ptr<DailyReminder> instance;

    void awake() override;
};

} // namespace ks

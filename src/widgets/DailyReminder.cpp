/*
 * Builds the reminder texts for a piece, keeps them in lastReminder_ and passes them to the
 * operation for the platform chosen at construction. The texts must be stored before
 * addNotificationEvery24 runs, since it reads them from there.
 */
#include "widgets/DailyReminder.h"

namespace ks {

void DailyReminder::replaceNotifications(const std::string& musicName, bool isDone) {
    const std::string prefix = isDone ? "Repeat " : "Continue to learn ";
    // A piece named "Waltz" gives "Repeat Waltz" when done and "Continue to learn Waltz"
    // otherwise.
    lastReminder_ = Texts{prefix + musicName, "Repeating music helps you to remember it.", ""};
    cancelAllNotifications();
    addNotificationEvery24();
}

void DailyReminder::addNotificationEvery24() {
    // Before the first replaceNotifications there are no texts to hand on.
    if (!lastReminder_) {
        return;
    }
    const Texts& texts = *lastReminder_;
    if (isIphone()) {
        addIphoneNotificationEvery24(texts.pieceLine, texts.fixedLine, texts.emptyText);
    } else {
        addAndroidNotificationEvery24(texts.pieceLine, texts.fixedLine);
    }
}

// The device's local-notification facility lies outside this system.
void DailyReminder::addIphoneNotificationEvery24(const std::string& /*title*/,
                                                 const std::string& /*body*/,
                                                 const std::string& /*subtitle*/) {}

void DailyReminder::addAndroidNotificationEvery24(const std::string& /*title*/,
                                                  const std::string& /*body*/) {}

void DailyReminder::cancelAllNotifications() {}

Routine DailyReminder::RequestAuthorization() {
    co_await nextFrame();
}

} // namespace ks

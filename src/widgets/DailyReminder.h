#pragma once

#include "platform/Routine.h"

#include <optional>
#include <string>

namespace ks {

// The learner's daily reminder as handed to the device's local notifications.
// It touches no screen object, so it stays usable after the screen that made
// it has been left. The device operations are empty in this system: the texts
// are built and recorded, nothing is scheduled.
class DailyReminder {
public:
    struct Texts {
        // "Continue to learn " or "Repeat " followed by the piece's name: the title.
        std::string pieceLine;
        // The body.
        std::string fixedLine;
        // The iPhone subtitle.
        std::string emptyText;
        friend bool operator==(const Texts&, const Texts&) = default;
    };

    explicit DailyReminder(bool isIOS) : isIOS_(isIOS) {}

    // What the device's notifications would be fed with.
    std::string NOTIFICATION_ID = "test_channel_id";
    int hours = 23;
    int minutes = 55;
    std::string appName = "app name";

    // Replaces the pending reminder by one for this piece, repeating every 24 hours.
    void replaceNotifications(const std::string& musicName, bool isDone);
    // Hands the last built texts to the running platform's reminder.
    void addNotificationEvery24();
    bool isIphone() const { return isIOS_; }
    void addIphoneNotificationEvery24(const std::string& title, const std::string& body,
                                      const std::string& subtitle);
    void addAndroidNotificationEvery24(const std::string& title, const std::string& body);
    void cancelAllNotifications();
    // Where iOS would ask the user's permission; waits one frame. Nothing starts it.
    static Routine RequestAuthorization();

    // The texts of the last replaceNotifications, if any.
    const std::optional<Texts>& lastReminder() const { return lastReminder_; }

private:
    bool isIOS_;
    std::optional<Texts> lastReminder_;
};

} // namespace ks

#pragma once
// Schedules a week of evening reminders when the third level is won: seven notifications, one
// per evening at 20:31 local time, each repeating every seven days, so the seven messages
// cycle through the week. The game never cancels them; winning level 3 again (after the
// debug screen set the count back) schedules the same identifiers again.
//
// Scene fields: notificationColor (the accent colour), hours (the evening hour that decides
// whether today is still early enough; the cut-off is two hours before it).

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "services/NotificationMessage.h"

#include <vector>

namespace rv {

class NotificationManager : public Component {
public:
    // Completed levels at which the reminders are scheduled.
    static constexpr int REMINDER_LEVEL = 3;
    static constexpr int REMINDER_COUNT = 7;
    static constexpr double TARGET_MINUTES = 20 * 60; // 20:00
    static constexpr double MINUTES_PAST_TARGET = 31;
    static constexpr double MINUTES_PER_DAY = 24 * 60;
    static constexpr int REPEAT_DAYS = 7;
    static constexpr const char* CHANNEL = "default";

    Rgba notificationColor{1, 0.44f, 0.38f, 1};
    float hours = 20;

    // Minutes from the moment of the schedule to 20:00 of the chosen evening.
    double Delay() const { return delay_; }
    const std::vector<NotificationMessage>& Messages() const { return notificationMessages_; }

    // The seven messages, in order.
    static std::vector<NotificationMessage> MessageTable();

    void LevelManagerOnLevelEnded(bool win);

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::vector<NotificationMessage> notificationMessages_;
    double delay_ = 0;
};

} // namespace rv

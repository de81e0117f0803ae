#pragma once
// The local-notification service of the desktop: the schedule is kept in an SQLite file of its
// own in the data folder, so that `rolvane reminders --notify-due`, run by a user timer while
// the game is closed, can show what has come due. Each schedule call is one committed
// transaction (synchronous FULL), so nothing is lost if the program is killed; scheduling an
// identifier again replaces it. All SQL takes its values through bound parameters.
//
// Times are local wall-clock times: a reminder repeats at the same time of day whatever the
// clocks do in between.

#include "platform/core/LocalTime.h"
#include "platform/services/LocalNotificationService.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct sqlite3;

namespace rv {

struct Reminder {
    int identifier = 0;
    DateTime firstShowing;
    int64_t repeatSeconds = 0;
    std::string title;
    std::string text;
    Rgba32 color;
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string largeIcon;
    std::string soundName;
    std::string channel;
    std::vector<NotificationAction> actions;
    // The latest showing that has been delivered; none before the first.
    std::optional<DateTime> lastShown;

    // The latest showing at or before now; none before the first.
    std::optional<DateTime> LatestShowing(const DateTime& now) const;
    // The first showing after now.
    DateTime NextShowing(const DateTime& now) const;
    // The latest showing that has come and not been delivered yet.
    std::optional<DateTime> Due(const DateTime& now) const;
};

class NotificationSchedule : public LocalNotificationService {
public:
    static constexpr const char* FILE_NAME = "reminders.db";
    // Marks the file as ours in the SQLite header ("ROLR").
    static constexpr int APPLICATION_ID = 0x524F4C52;

    // Null, after a line on messages, when the file cannot be opened or is not ours (it is
    // left as it is). `now` gives the local time that delays count from.
    static std::unique_ptr<NotificationSchedule>
    Open(const std::string& path, std::function<DateTime()> now, std::ostream& messages);
    ~NotificationSchedule() override;
    NotificationSchedule(const NotificationSchedule&) = delete;
    NotificationSchedule& operator=(const NotificationSchedule&) = delete;

    void SendRepeatingNotification(int identifier, Minutes delay, Minutes repeat,
                                   const std::string& title, const std::string& text, Rgba32 color,
                                   bool sound, bool vibrate, bool lights,
                                   const std::string& largeIcon, const std::string& soundName,
                                   const std::string& channel,
                                   const std::vector<NotificationAction>& actions) override;

    // Every reminder, by identifier.
    std::vector<Reminder> All() const;
    // Records that the showing at `showing` was delivered; false after a line on messages.
    bool MarkShown(int identifier, const DateTime& showing);

private:
    NotificationSchedule(sqlite3* db, std::function<DateTime()> now, std::ostream& messages);

    sqlite3* db_;
    std::function<DateTime()> now_;
    std::ostream& messages_;
};

} // namespace rv

#pragma once
// `rolvane reminders [--data-dir DIR] [--clock T] [--notify-due]`: lists the reminder
// schedule of the data folder with the next showing of each in local time; with --notify-due
// shows through the notifier each reminder whose time has come since it was last shown (only
// its latest showing after a long gap) and records it, so a user timer can run it often.

#include <ostream>

namespace rv {

struct AppOptions;
class DesktopNotifier;

// 0 when all is well; 1 when due reminders could not be shown (they stay due); 2 when the
// schedule cannot be read.
int RunReminders(const AppOptions& options, DesktopNotifier& notifier, std::ostream& out,
                 std::ostream& err);

} // namespace rv

/*
 * Takes one moment as now, opens the schedule of the data folder and either lists it or, with
 * notifyDue, shows what is due. Due reminders are gathered first, then the notifier is asked
 * whether it can work, and each one shown is marked in the schedule. A missing schedule file ends
 * the run with 0.
 */
#include "app/Reminders.h"

#include "app/AppOptions.h"
#include "platform/services/DesktopNotifier.h"
#include "platform/services/NotificationSchedule.h"

#include <filesystem>

namespace rv {

namespace {

constexpr int64_t SECONDS_PER_DAY = 24 * 60 * 60;

// Overwrites the character after a ten-character date such as 2024-05-01, so ToString must give at
// least 11 characters.
std::string Readable(const DateTime& t) {
    std::string text = t.ToString();
    text[10] = ' ';
    return text;
}

// 0 or less means once; 172800 gives "every 2 days", while 90000 is no whole number of days and
// gives "every 90000 s".
std::string Every(int64_t seconds) {
    if (seconds <= 0) {
        return "once";
    }
    if (seconds % SECONDS_PER_DAY == 0) {
        int64_t days = seconds / SECONDS_PER_DAY;
        return days == 1 ? "every day" : "every " + std::to_string(days) + " days";
    }
    return "every " + std::to_string(seconds) + " s";
}

} // namespace

int RunReminders(const AppOptions& options, DesktopNotifier& notifier, std::ostream& out,
                 std::ostream& err) {
    DateTime now;
    // A clock option that does not parse falls back to the system time, just like a missing one.
    if (!options.clock || !DateTime::Parse(*options.clock, now)) {
        now = SystemLocalTime().Now();
    }
    std::string path = options.dataDir + "/" + NotificationSchedule::FILE_NAME;
    if (!std::filesystem::exists(path)) {
        out << "No reminders scheduled (no " << path << " yet).\n";
        return 0;
    }
    // The schedule gets the same fixed now, so its clock cannot move on while reminders are shown.
    auto schedule = NotificationSchedule::Open(
        path, [now] { return now; }, err);
    if (!schedule) {
        return 2;
    }
    std::vector<Reminder> all = schedule->All();

    if (!options.notifyDue) {
        if (all.empty()) {
            out << "No reminders scheduled.\n";
            return 0;
        }
        out << all.size() << (all.size() == 1 ? " reminder" : " reminders") << " scheduled in "
            << path << " (now " << Readable(now) << "):\n";
        for (const Reminder& r : all) {
            out << "  " << r.identifier << "  next " << Readable(r.NextShowing(now)) << ", "
                << Every(r.repeatSeconds) << "  " << r.title << " / " << r.text << "\n";
        }
        return 0;
    }

    // Points into all, which must stay unchanged until the last loop ends.
    std::vector<std::pair<const Reminder*, DateTime>> due;
    for (const Reminder& r : all) {
        if (std::optional<DateTime> showing = r.Due(now)) {
            due.push_back({&r, *showing});
        }
    }
    if (due.empty()) {
        out << "Nothing due (now " << Readable(now) << ").\n";
        return 0;
    }
    std::string why;
    // Asked only when something is due, so a run with nothing to show returns 0 even where no
    // notifier works.
    if (!notifier.Available(why)) {
        err << "rolvane: cannot show reminders: " << why << "; " << due.size()
            << (due.size() == 1 ? " reminder stays" : " reminders stay")
            << " due for the next run\n";
        return 1;
    }
    int failed = 0;
    for (const auto& [reminder, showing] : due) {
        if (!notifier.Show(*reminder, why)) {
            err << "rolvane: reminder " << reminder->identifier << " was not shown: " << why
                << "; it stays due\n";
            ++failed;
            continue;
        }
        // Recorded only once shown, so a failure leaves it due for the next run.
        if (schedule->MarkShown(reminder->identifier, showing)) {
            out << "Shown reminder " << reminder->identifier << " (due " << Readable(showing)
                << "): " << reminder->title << "\n";
        } else {
            // Shown but not recorded also counts as a failure and makes the status 1.
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace rv

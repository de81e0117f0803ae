/*
 * Keeps reminders as rows of one SQLite table and works out, from a row and a given time, which
 * showing is due. Open checks the file before it writes any setup to it, then passes the
 * connection to the object, which closes it in its destructor. SendRepeatingNotification turns a
 * delay into an absolute first showing, All rebuilds the rows as Reminder values, and Due compares
 * the latest showing with lastShown. After a delivery that showing has to go to MarkShown, or Due
 * returns it again.
 */
#include "platform/services/NotificationSchedule.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>

namespace rv {

namespace {

// Another process can hold the lock on the file; a blocked call keeps retrying for up to this long
// before it fails.
constexpr int BUSY_TIMEOUT_MS = 2000;

// last_shown is the one column that may be null, which means that nothing has been delivered yet.
constexpr const char* CREATE = "CREATE TABLE IF NOT EXISTS reminders ("
                               "identifier INTEGER PRIMARY KEY, first_showing TEXT NOT NULL, "
                               "repeat_seconds INTEGER NOT NULL, title TEXT NOT NULL, "
                               "body TEXT NOT NULL, color INTEGER NOT NULL, sound INTEGER NOT "
                               "NULL, vibrate INTEGER NOT NULL, lights INTEGER NOT NULL, "
                               "large_icon TEXT NOT NULL, sound_name TEXT NOT NULL, "
                               "channel TEXT NOT NULL, actions TEXT NOT NULL, last_shown TEXT)";

// One prepared statement, finalised on the way out.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which is what Ok tests. Bind counts parameters from 1,
    // while Int, Text and IsNull count columns from 0.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return stmt_ != nullptr; }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as first.ToString() may
        // be gone before Step runs.
        sqlite3_bind_text(stmt_, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(stmt_); }
    int64_t Int(int i) const { return sqlite3_column_int64(stmt_, i); }
    std::string Text(int i) const {
        const unsigned char* t = sqlite3_column_text(stmt_, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    bool IsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Red ends up in the highest byte: 0x11, 0x22, 0x33, 0x44 pack to 0x11223344. Widening to 64 bits
// first keeps a red of 128 or more from reaching a sign bit. UnpackColor must mirror the shifts.
int64_t PackColor(Rgba32 c) {
    return (int64_t(c.r) << 24) | (int64_t(c.g) << 16) | (int64_t(c.b) << 8) | int64_t(c.a);
}

Rgba32 UnpackColor(int64_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

} // namespace

std::optional<DateTime> Reminder::LatestShowing(const DateTime& now) const {
    int64_t first = firstShowing.ToSeconds(), at = now.ToSeconds();
    if (at < first) {
        return std::nullopt;
    }
    if (repeatSeconds <= 0) {
        return firstShowing;
    }
    // Integer division drops the unfinished period: with first 1000, a repeat of 300 and now 1750,
    // 750 / 300 gives 2, so the result is 1600.
    return DateTime::FromSeconds(first + (at - first) / repeatSeconds * repeatSeconds);
}

DateTime Reminder::NextShowing(const DateTime& now) const {
    std::optional<DateTime> latest = LatestShowing(now);
    if (!latest || repeatSeconds <= 0) {
        return firstShowing;
    }
    // A now that falls exactly on a showing gives the one after it: at 1600 with a repeat of 300
    // the result is 1900.
    return DateTime::FromSeconds(latest->ToSeconds() + repeatSeconds);
}

// Missed showings collapse into the latest one: with showings at 1000, 1300 and 1600, lastShown
// 1000 and now 1750, only 1600 is returned. A reminder without a repeat stays due until its single
// showing is marked.
std::optional<DateTime> Reminder::Due(const DateTime& now) const {
    std::optional<DateTime> latest = LatestShowing(now);
    if (!latest || (lastShown && lastShown->ToSeconds() >= latest->ToSeconds())) {
        return std::nullopt;
    }
    return latest;
}

std::unique_ptr<NotificationSchedule> NotificationSchedule::Open(const std::string& path,
                                                                 std::function<DateTime()> now,
                                                                 std::ostream& messages) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the error text and has to be
        // closed; closing a null handle does nothing.
        messages << "rolvane: cannot open the reminder schedule " << path << ": "
                 << (db ? sqlite3_errmsg(db) : "out of memory") << "\n";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // Both stay -1 if their query fails. Opening does not read the file yet, so one that is no
    // database is noticed here, by tables staying negative.
    int64_t applicationId = -1, tables = -1;
    {
        // The inner block finalises both statements before any sqlite3_close below, which refuses
        // to close a connection with live statements.
        Statement id(db, "PRAGMA application_id");
        if (id.Ok() && id.Step() == SQLITE_ROW) {
            applicationId = id.Int(0);
        }
        Statement count(db, "SELECT count(*) FROM sqlite_master");
        if (count.Ok() && count.Step() == SQLITE_ROW) {
            tables = count.Int(0);
        }
    }
    // A new file reports id 0 and no tables and is accepted, while id 0 with 3 tables is refused.
    // This has to come before the setup, which writes to the file.
    if (tables < 0 || (applicationId != APPLICATION_ID && tables > 0)) {
        messages << "rolvane: " << path
                 << " is not a reminder schedule of this game; it was left as it is\n";
        sqlite3_close(db);
        return nullptr;
    }
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; ") +
                        "PRAGMA application_id = " + std::to_string(APPLICATION_ID) + "; " + CREATE;
    char* error = nullptr;
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        messages << "rolvane: cannot set up the reminder schedule " << path << ": "
                 << (error ? error : "?") << "\n";
        sqlite3_free(error);
        sqlite3_close(db);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used. From here the object owns db and
    // keeps a reference to messages, which must outlive it.
    return std::unique_ptr<NotificationSchedule>(
        new NotificationSchedule(db, std::move(now), messages));
}

NotificationSchedule::NotificationSchedule(sqlite3* db, std::function<DateTime()> now,
                                           std::ostream& messages)
    : db_(db), now_(std::move(now)), messages_(messages) {}

NotificationSchedule::~NotificationSchedule() {
    sqlite3_close(db_);
}

void NotificationSchedule::SendRepeatingNotification(
    int identifier, Minutes delay, Minutes repeat, const std::string& title,
    const std::string& text, Rgba32 color, bool sound, bool vibrate, bool lights,
    const std::string& largeIcon, const std::string& soundName, const std::string& channel,
    const std::vector<NotificationAction>& actions) {
    // Rounds to whole seconds, so 89.5 seconds become 90. A repeat that rounds to 0 counts as a
    // single showing in LatestShowing.
    int64_t delaySeconds = std::llround(std::chrono::duration<double>(delay).count());
    int64_t repeatSeconds = std::llround(std::chrono::duration<double>(repeat).count());
    DateTime first = DateTime::FromSeconds(now_().ToSeconds() + delaySeconds);
    nlohmann::json actionList = nlohmann::json::array();
    for (const NotificationAction& a : actions) {
        actionList.push_back({{"identifier", a.identifier}, {"title", a.title}});
    }
    // Writing NULL to last_shown makes a rescheduled identifier start undelivered, whatever its
    // earlier row had recorded.
    Statement upsert(db_, "INSERT OR REPLACE INTO reminders (identifier, first_showing, "
                          "repeat_seconds, title, body, color, sound, vibrate, lights, large_icon, "
                          "sound_name, channel, actions, last_shown) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
    if (!upsert.Ok()) {
        messages_ << "rolvane: cannot schedule reminder " << identifier << ": "
                  << sqlite3_errmsg(db_) << "\n";
        return;
    }
    upsert.Bind(1, identifier);
    upsert.Bind(2, first.ToString());
    upsert.Bind(3, repeatSeconds);
    upsert.Bind(4, title);
    upsert.Bind(5, text);
    upsert.Bind(6, PackColor(color));
    upsert.Bind(7, sound ? 1 : 0);
    upsert.Bind(8, vibrate ? 1 : 0);
    upsert.Bind(9, lights ? 1 : 0);
    upsert.Bind(10, largeIcon);
    upsert.Bind(11, soundName);
    upsert.Bind(12, channel);
    upsert.Bind(13, actionList.dump());
    if (upsert.Step() != SQLITE_DONE) {
        messages_ << "rolvane: cannot schedule reminder " << identifier << ": "
                  << sqlite3_errmsg(db_) << "\n";
    }
}

std::vector<Reminder> NotificationSchedule::All() const {
    std::vector<Reminder> out;
    Statement select(db_, "SELECT identifier, first_showing, repeat_seconds, title, body, color, "
                          "sound, vibrate, lights, large_icon, sound_name, channel, actions, "
                          "last_shown FROM reminders ORDER BY identifier");
    if (!select.Ok()) {
        return out;
    }
    while (select.Step() == SQLITE_ROW) {
        Reminder r;
        r.identifier = int(select.Int(0));
        DateTime::Parse(select.Text(1), r.firstShowing);
        r.repeatSeconds = select.Int(2);
        r.title = select.Text(3);
        r.text = select.Text(4);
        r.color = UnpackColor(select.Int(5));
        r.sound = select.Int(6) != 0;
        r.vibrate = select.Int(7) != 0;
        r.lights = select.Int(8) != 0;
        r.largeIcon = select.Text(9);
        r.soundName = select.Text(10);
        r.channel = select.Text(11);
        // With exceptions switched off, malformed text gives a discarded value that is not an
        // array, so the reminder is still returned, without actions.
        nlohmann::json actions = nlohmann::json::parse(select.Text(12), nullptr, false);
        if (actions.is_array()) {
            for (const auto& a : actions) {
                r.actions.push_back(
                    {a.value("identifier", std::string()), a.value("title", std::string())});
            }
        }
        if (!select.IsNull(13)) {
            DateTime shown;
            if (DateTime::Parse(select.Text(13), shown)) {
                r.lastShown = shown;
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Takes the showing's scheduled time, as returned by Due, which compares it with later showings.
// True means the statement ran, even if no row has this identifier.
bool NotificationSchedule::MarkShown(int identifier, const DateTime& showing) {
    Statement update(db_, "UPDATE reminders SET last_shown = ? WHERE identifier = ?");
    if (!update.Ok()) {
        messages_ << "rolvane: cannot record reminder " << identifier << ": " << sqlite3_errmsg(db_)
                  << "\n";
        return false;
    }
    update.Bind(1, showing.ToString());
    update.Bind(2, identifier);
    if (update.Step() != SQLITE_DONE) {
        messages_ << "rolvane: cannot record reminder " << identifier << ": " << sqlite3_errmsg(db_)
                  << "\n";
        return false;
    }
    return true;
}

} // namespace rv

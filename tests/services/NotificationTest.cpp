// Return reminders: what NotificationManager asks of the notification service when the third
// level is won (tests/fixtures/flow/services.json), the schedule file the desktop keeps, and
// `rolvane reminders` listing and delivering through a notifier.
#include "app/AppOptions.h"
#include "app/Reminders.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/services/DesktopNotifier.h"
#include "platform/services/NotificationRecorder.h"
#include "platform/services/NotificationSchedule.h"
#include "services/NotificationManager.h"
#include "support/GameHarness.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// The seven messages as the game's texts give them.
const std::vector<std::pair<std::string, std::string>> MESSAGES{
    {"😭We miss you...", "Come back and become the best player! 💪"},
    {"🎱 It’s a perfect day for a pool party! 🎱", "🙌 How many levels can you beat now?"},
    {"Having a tough day?🤯", "It’s time to play pool and relax 🎱"},
    {"👉 You + Pool = ?", "🎱 The best day ever! Let’s play! 👏"},
    {"🎱 Play pool without the table!", "It’s as easy as tapping here 👈"},
    {"What’s up?!😎", "Come back and complete new levels!"},
    {"Pool Alert!", "Cool Time for Rolvane! 😏"},
};

// Seven reminders, one per evening, each repeating after 10080 minutes, so after the seventh
// evening the first comes round again.
constexpr double WEEK_MINUTES = 7 * 24 * 60;

// A running game with a chosen count of completed levels and a chosen local start time. The scene
// is loaded first, then the count is stored, then the game starts, so the count is in place before
// the first frame.
struct ReminderGame {
    ReminderGame(int lastCompleted, DateTime at) : game(FlowFixture("services.json"), "", 1, at) {
        EXPECT_TRUE(game.loaded) << game.ErrorText();
        game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, lastCompleted);
        game.Start();
    }
    // Sinks every piece of the level, as the holes would report it.
    void WinLevel() {
        // Pieces are ended until OnLevelEnded has been raised once more than on entry. The raises
        // are compared with the count taken here, so an earlier level's raise does not end the
        // loop. The guard of 20 stops a level that never ends from hanging the test; the caller's
        // checks then fail instead.
        LevelManager& lm = *LevelManager::Instance();
        size_t ended = game.Raises("OnLevelEnded").size();
        for (int guard = 0; guard < 20 && game.Raises("OnLevelEnded").size() == ended; ++guard) {
            // Stage 1 plays the piece at index 0 and later stages the one at index 1. The number
            // is read again on each pass because ending a piece can move the level on to its next
            // stage.
            size_t current = lm.currentStageNumber == 1 ? 0 : 1;
            lm.CurrentStages()[current]->LevelEnded(true);
        }
    }
    NotificationRecorder& Recorder() {
        // The cast is to a reference, so an engine holding another kind of notification service
        // throws std::bad_cast here instead of giving a null pointer.
        return dynamic_cast<NotificationRecorder&>(game.engine().Notifications());
    }
    GameHarness game;
};

struct ScheduleCase {
    const char* name;
    DateTime wonAt;
    double delay; // minutes to 20:00 of the chosen evening
};

class ReminderSchedule : public ::testing::TestWithParam<ScheduleCase> {};

// Two levels are already completed, so this win makes the count three.
TEST_P(ReminderSchedule, SevenEveningsAt2031FromTheThirdWin) {
    const ScheduleCase& c = GetParam();
    ReminderGame game(2, c.wonAt);
    game.WinLevel();
    ASSERT_EQ(LevelManager::Instance()->LastCompletedLevelNumber(), 3);
    const auto& requests = game.Recorder().requests;
    // This has to be an ASSERT, since the loop below indexes seven requests and would read past
    // the end of a shorter list.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_DOUBLE_EQ(game.game.Find<NotificationManager>("/Managers/Notifications")->Delay(),
                     c.delay);
    for (size_t k = 0; k < 7; ++k) {
        const NotificationRecorder::Request& r = requests[k];
        EXPECT_EQ(r.identifier, int(k) + 1);
        // The delay reaches 20:00, 31 minutes more make it 20:31, and each further request is a
        // day later. A win at 17:00 has a delay of 180, so the first request is at 211 minutes,
        // the second at 1651 and the seventh at 8851.
        EXPECT_NEAR(r.delay.count(), c.delay + 31 + 1440 * double(k), 1e-9) << k;
        EXPECT_DOUBLE_EQ(r.repeat.count(), WEEK_MINUTES);
        EXPECT_EQ(r.title, MESSAGES[k].first);
        EXPECT_EQ(r.text, MESSAGES[k].second);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(r.color, (Rgba32{0x33, 0x66, 0xCC, 0x80}));
        EXPECT_TRUE(r.sound && r.vibrate && r.lights);
        EXPECT_EQ(r.largeIcon, "");
        EXPECT_EQ(r.soundName, "");
        EXPECT_EQ(r.channel, "default");
        EXPECT_TRUE(r.actions.empty());
    }
    std::ostringstream line;
    line << "Delay:  " << c.delay;
    // The whole log is compared, so the delay must be logged exactly once, with two spaces after
    // the colon and in the stream's default number format, such as 180 or 1559.5.
    EXPECT_EQ(game.game.engine().debugLog.Lines(), std::vector<std::string>{line.str()});
}

// The evening is chosen at 18:00 sharp: a win then still counts for the same day, one even 30
// seconds later for the next. For 18:01, minute 1081 of the day, 1440 - 1081 = 359 minutes remain
// to midnight and 1200 more lead to 20:00, which gives 1559.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderSchedule,
    ::testing::Values(
        ScheduleCase{"At1700SameEvening", {2027, 1, 4, 17, 0, 0}, 180},
        ScheduleCase{"At1800StillSameEvening", {2027, 1, 4, 18, 0, 0}, 120},
        ScheduleCase{"At1801NextEvening", {2027, 1, 4, 18, 1, 0}, 1440 - 1081 + 1200},
        ScheduleCase{"At2100NextEvening", {2027, 1, 4, 21, 0, 0}, 1380},
        ScheduleCase{"At1800And30sNextEvening", {2027, 1, 4, 18, 0, 30}, 1440 - 1080.5 + 1200}),
    [](const auto& info) { return std::string(info.param.name); });

// LevelManager::Instance() is global, so each game lives in its own scope and is gone before the
// next is made.
TEST(NotificationManagerTest, ALossOrAnotherCountSchedulesNothing) {
    {
        ReminderGame game(2, {2027, 1, 4, 17, 0, 0});
        LevelManager::Instance()->CurrentStages()[0]->LevelEnded(false);
        EXPECT_TRUE(game.Recorder().requests.empty()) << "a loss";
    }
    // The counts on either side of the third win: 1 becomes 2 and 3 becomes 4.
    for (int before : {1, 3}) {
        ReminderGame game(before, {2027, 1, 4, 17, 0, 0});
        game.WinLevel();
        EXPECT_EQ(LevelManager::Instance()->LastCompletedLevelNumber(), before + 1);
        EXPECT_TRUE(game.Recorder().requests.empty()) << "a count of " << before + 1;
        EXPECT_TRUE(game.game.engine().debugLog.Lines().empty());
    }
}

// Gives each test its own folder, a clock it can set and the messages Open writes. The process id
// and test name in the folder's name keep tests running at the same time apart.
struct ScheduleFile : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() /
              (std::string("rolvane-reminders-") + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / NotificationSchedule::FILE_NAME).string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<NotificationSchedule> Open() {
        // The clock is read through the fixture, so a change to now reaches a schedule that is
        // already open. The schedule must not outlive the fixture.
        return NotificationSchedule::Open(
            path, [this] { return now; }, messages);
    }
    // The delay counts from now: with the starting clock of 17:00, 211 minutes fall at 20:31.
    void Schedule(NotificationSchedule& s, int id, double delayMinutes, const std::string& title) {
        s.SendRepeatingNotification(id, Minutes(delayMinutes), Minutes(WEEK_MINUTES), title,
                                    "text " + std::to_string(id), {1, 2, 3, 4}, true, true, true,
                                    "", "", "default", {});
    }
    fs::path dir;
    std::string path;
    DateTime now{2027, 1, 4, 17, 0, 0};
    std::ostringstream messages;
};

TEST_F(ScheduleFile, KeepsWallClockShowingsAndReplacesAnIdentifier) {
    {
        auto s = Open();
        ASSERT_TRUE(s) << messages.str();
        Schedule(*s, 1, 211, "first");
        Schedule(*s, 2, 211 + 1440, "second");
    }
    // A new process sees what the last one wrote.
    auto s = Open();
    std::vector<Reminder> all = s->All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].firstShowing.ToString(), "2027-01-04T20:31:00");
    EXPECT_EQ(all[1].firstShowing.ToString(), "2027-01-05T20:31:00");
    EXPECT_EQ(all[0].repeatSeconds, 7 * 24 * 3600);
    EXPECT_EQ(all[0].color, (Rgba32{1, 2, 3, 4}));

    // One hour from the new clock gives 10:00 on 6 January. Identifier 1 is used again, so the
    // count stays at two and the old showing is gone.
    now = {2027, 1, 6, 9, 0, 0};
    Schedule(*s, 1, 60, "again");
    all = s->All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, "again");
    EXPECT_EQ(all[0].firstShowing.ToString(), "2027-01-06T10:00:00");
}

TEST_F(ScheduleFile, EachShowingIsDueOnceAndAfterAGapOnlyTheLatest) {
    auto s = Open();
    Schedule(*s, 1, 211, "first");
    // Reads the schedule afresh on each call, so what MarkShown stored is seen; a copy kept from
    // before would not change.
    auto reminder = [&] { return s->All().at(0); };
    EXPECT_FALSE(reminder().Due({2027, 1, 4, 20, 30, 59}));
    std::optional<DateTime> due = reminder().Due({2027, 1, 4, 20, 40, 0});
    ASSERT_TRUE(due);
    EXPECT_EQ(due->ToString(), "2027-01-04T20:31:00");
    // What is marked is the showing's own time, 20:31, not the 20:40 at which it was looked up.
    ASSERT_TRUE(s->MarkShown(1, *due));
    EXPECT_FALSE(reminder().Due({2027, 1, 4, 20, 45, 0}));
    // One minute before the next weekly showing.
    EXPECT_FALSE(reminder().Due({2027, 1, 11, 20, 30, 0}));
    EXPECT_EQ(reminder().NextShowing({2027, 1, 4, 20, 45, 0}).ToString(), "2027-01-11T20:31:00");
    // Five weeks later: one showing, the latest one.
    due = reminder().Due({2027, 2, 9, 8, 0, 0});
    ASSERT_TRUE(due);
    // Showings fall on 4, 11, 18 and 25 January and 1 and 8 February. On the morning of 9 February
    // the last of these is due, and the ones between are skipped.
    EXPECT_EQ(due->ToString(), "2027-02-08T20:31:00");
}

TEST_F(ScheduleFile, TextsAreStoredAsTheyAreWhateverTheyHold) {
    auto s = Open();
    // The straight quote and bracket would end a text literal if the title were pasted into an SQL
    // statement, and the emoji checks that characters beyond ASCII come back unchanged.
    const std::string tricky = "It’s'); DROP TABLE reminders; -- 🎱";
    Schedule(*s, 1, 10, tricky);
    std::vector<Reminder> all = s->All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].title, tricky);
}

TEST_F(ScheduleFile, AFileThatIsNotOursIsLeftAlone) {
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('mine')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    // Taken after the database is closed, so it is the size of the finished file.
    auto size = fs::file_size(path);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_NE(messages.str().find("is not a reminder schedule"), std::string::npos);
    EXPECT_EQ(fs::file_size(path), size);
}

// Shows into a list, or refuses as a machine without a notification service does.
class NotifierRecorder : public DesktopNotifier {
public:
    bool available = true;
    std::vector<std::string> shown;
    bool Available(std::string& why) override {
        why = "no service in this test";
        return available;
    }
    bool Show(const Reminder& reminder, std::string& why) override {
        // A refusal returns false with the reason filled in and records nothing, so shown holds
        // only what was really delivered.
        if (!Available(why)) {
            return false;
        }
        shown.push_back(reminder.title);
        return true;
    }
};

TEST_F(ScheduleFile, NotifyDueShowsEachDueReminderOnceAndKeepsThemWithoutAService) {
    {
        auto s = Open();
        for (int id = 1; id <= 7; ++id) {
            // Identifier 1 falls on 4 January at 20:31 and identifier 7 on 10 January at the same
            // time.
            Schedule(*s, id, 211 + 1440 * (id - 1), "title " + std::to_string(id));
        }
    }
    AppOptions options;
    // The command finds the schedule by its folder, so it works on the same file the fixture's
    // Open uses.
    options.dataDir = dir.string();
    options.notifyDue = true;
    options.clock = "2027-01-04T20:40:00";
    NotifierRecorder notifier;
    std::ostringstream out, err;

    // The refused run comes first: the reminder must still be due for the next run to deliver it.
    notifier.available = false;
    EXPECT_EQ(RunReminders(options, notifier, out, err), 1);
    EXPECT_NE(err.str().find("no service in this test"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("1 reminder stays due"), std::string::npos) << err.str();

    notifier.available = true;
    EXPECT_EQ(RunReminders(options, notifier, out, err), 0);
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"title 1"});
    // The clock has not moved, so nothing is due, and that still counts as success.
    EXPECT_EQ(RunReminders(options, notifier, out, err), 0);
    EXPECT_EQ(notifier.shown.size(), 1u) << "shown twice";

    // Two days on, the second and third evenings' reminders: each once.
    options.clock = "2027-01-06T21:00:00";
    EXPECT_EQ(RunReminders(options, notifier, out, err), 0);
    // The list carries over from the earlier runs. By 21:00 on 6 January the showings of 5 and 6
    // January have passed, while the fourth reminder waits until the 7th.
    EXPECT_EQ(notifier.shown, (std::vector<std::string>{"title 1", "title 2", "title 3"}));
}

TEST_F(ScheduleFile, TheListingGivesTheNextShowingOfEachInLocalTime) {
    {
        auto s = Open();
        Schedule(*s, 1, 211, "title 1");
        Schedule(*s, 2, 211 + 1440, "title 2");
    }
    AppOptions options;
    options.dataDir = dir.string();
    // The first reminder's showing of 4 January has passed, so its next is a week later, on the
    // 11th. The second's is still to come this evening.
    options.clock = "2027-01-05T08:00:00";
    NotifierRecorder notifier;
    std::ostringstream out, err;
    EXPECT_EQ(RunReminders(options, notifier, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("2 reminders scheduled"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("1  next 2027-01-11 20:31:00, every 7 days  title 1"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("2  next 2027-01-05 20:31:00, every 7 days  title 2"),
              std::string::npos)
        << out.str();
    // Without notifyDue the command only lists, even though the first reminder is due.
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(ScheduleFile, WithoutASessionBusTheCommandSaysSoAndLosesNothing) {
    {
        auto s = Open();
        Schedule(*s, 1, 211, "title 1");
    }
    // The bus address names a socket that is never created in the test's folder, and the display
    // variables are unset so that no running desktop session is reached through them.
    std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                      (dir / "no-bus").string();
    std::string args =
        "reminders --notify-due --clock 2027-01-04T20:40:00 --data-dir " + dir.string();
    RunResult run = RunRolvane(args, env);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("no desktop notification service"), std::string::npos) << run.output;
    // The command ran as its own process, so the file is opened again to see what it left there.
    auto s = Open();
    EXPECT_TRUE(s->All().at(0).Due({2027, 1, 4, 20, 40, 0})) << "marked shown without a service";
}

} // namespace
} // namespace rv::test

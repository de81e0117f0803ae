// The reminders from a player's side: level 3 won by dragging, from a store that holds two
// completed levels, at 17:00; the same script replayed by the real executable writes the
// schedule, which `rolvane reminders` then lists (first at 20:31 that evening) and which stays
// due when there is no notification service to show it.
#include "support/DragPlayer.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

TEST(RemindersFlow, WinningTheThirdLevelByDraggingSchedulesAWeekFrom2031) {
    fs::path base = fs::temp_directory_path() / ("rolvane-reminders-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const DateTime start{2027, 1, 4, 17, 0, 0};

    DragPlayer player((base / "store.db").string(), [&](GameHarness& game) {
        game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 2);
        game.time().Set(start);
    });
    LevelManager& manager = player.Manager();
    int count = manager.CurrentStagesCount();
    for (int stage = 1; stage <= count; ++stage) {
        ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << stage << ": the cue never armed";
        player.DragAtHole();
        ASSERT_TRUE(player.PlayOut()) << "stage " << stage << ": the shot never ended";
        ASSERT_EQ(player.game.Raises("OnLevelEnded").size(), stage == count ? 1u : 0u)
            << "stage " << stage << " was lost";
    }
    ASSERT_EQ(manager.LastCompletedLevelNumber(), 3);
    player.game.Frames(10);

    // The executable, fed the same drags, wins the same level and writes the schedule.
    fs::path script = base / "level3.txt";
    std::ofstream(script) << "# third level, dragged\n" << player.script;
    fs::path data = base / "data";
    fs::create_directories(data);
    {
        std::ostringstream messages;
        auto store = KeyValueStore::Open((data / "store.db").string(), messages);
        store->SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 2);
        store->Save();
    }
    RunResult run = RunRolvane("--headless --seed 1 --ads never --clock 2027-01-04T17:00:00 "
                               "--frames " +
                               std::to_string(player.Frame()) + " --data-dir " + data.string() +
                               " --input " + script.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Delay:  "), std::string::npos) << run.output;

    RunResult list =
        RunRolvane("reminders --data-dir " + data.string() + " --clock 2027-01-04T17:05:00");
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("7 reminders scheduled"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("  1  next 2027-01-04 20:31:00, every 7 days  😭We miss you..."),
              std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("  7  next 2027-01-10 20:31:00, every 7 days  Pool Alert!"),
              std::string::npos)
        << list.output;

    // No notification service: said plainly, nothing shown, nothing marked.
    std::string noBus = "env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                        (base / "no-bus").string();
    for (int attempt = 0; attempt < 2; ++attempt) {
        RunResult due = RunRolvane("reminders --notify-due --data-dir " + data.string() +
                                       " --clock 2027-01-04T20:40:00",
                                   noBus);
        EXPECT_EQ(due.status, 1) << due.output;
        EXPECT_NE(due.output.find("1 reminder stays due"), std::string::npos) << due.output;
    }
    fs::remove_all(base);
}

} // namespace
} // namespace rv::test

/*
 * Checks random draws, date parsing and stepping, the frame clock, and the moments at which the
 * store reaches the disk. The first tests use fixed seeds, times and steps, so they come out the
 * same on each run. The store test runs a small engine and compares what was set in memory with
 * what a second store reads from the same file.
 */
#include "platform/core/Probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace rv::test {
namespace {

TEST(RandomSourceTest, RangeIsHalfOpenAndEmptyRangesGiveMin) {
    SeededRandom random(42);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 300; ++i) {
        int v = random.Range(-1, 2);
        // These stop the test at once because v + 1 indexes the array: -1, 0 and 1 map to 0, 1 and
        // 2.
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        seen[v + 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 3), 5);
}

TEST(RandomSourceTest, SameSeedSameDraws) {
    SeededRandom a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // One differing draw in fifty is enough, since two seeds may agree on single values.
        differs = differs || x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(LocalTimeTest, ParsesPrintsAndSteps) {
    DateTime t;
    ASSERT_TRUE(DateTime::Parse("2026-12-31T23:59:30", t));
    EXPECT_EQ(t.ToString(), "2026-12-31T23:59:30");
    for (const char* bad : {"2026-02-30T10:00:00", "2026-13-01T00:00:00", "tomorrow",
                            "2026-12-31T24:00:00", "2026-12-31T10:00:00Z"}) {
        DateTime unused;
        EXPECT_FALSE(DateTime::Parse(bad, unused)) << bad;
    }
    SteppedLocalTime clock(t);
    clock.Advance(45);
    // 30 + 45 seconds carries through minute, hour, day, month and year in one step.
    EXPECT_EQ(clock.Now().ToString(), "2027-01-01T00:00:15");
    EXPECT_EQ(DateTime::FromSeconds(t.ToSeconds()).ToString(), t.ToString());
}

TEST(ClockTest, TimeScaleScalesGameTimeOnly) {
    Clock clock;
    clock.timeScale = 0;
    clock.Advance(0.25f);
    EXPECT_EQ(clock.DeltaTime(), 0);
    EXPECT_EQ(clock.UnscaledDeltaTime(), 0.25f);
    clock.timeScale = 2;
    clock.Advance(0.1f);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.2f);
    // The frame run at scale 0 counts too.
    EXPECT_EQ(clock.FrameCount(), 2);
    // A long stall is clipped so that one frame cannot fling the game forward.
    clock.timeScale = 1;
    clock.Advance(5);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), clock.maximumDeltaTime);
}

// Records the pause hook.
class PauseProbe : public Component {
public:
    std::vector<bool> calls;
    void OnPause(bool paused) override { calls.push_back(paused); }
};

TEST(EngineTest, StoreSavesOnlyOnBackgroundAndCleanQuit) {
    std::string dir = ::testing::TempDir() + "/engine-store";
    // A file from an earlier run could already hold the key that must be absent below.
    std::filesystem::remove_all(dir);
    std::string path = dir + "/store.db";
    std::ostringstream messages;
    // Opens the file afresh, so values set in the engine but not yet saved do not show.
    auto reopen = [&] { return KeyValueStore::Open(path, messages); };

    TypeRegistry registry;
    RegisterProbes(registry);
    Engine engine(registry);
    engine.SetStore(KeyValueStore::Open(path, messages));
    auto* probe = engine.GetScene().CreateObject("P")->AddComponent<PauseProbe>();
    engine.Start();

    engine.Store().SetInt("LastCompletedLevelNumber", 4);
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1 / 60.0f);
    }
    EXPECT_FALSE(reopen()->HasKey("LastCompletedLevelNumber"));

    engine.SetPaused(true);
    engine.SetPaused(true); // a second report of the same state changes nothing
    EXPECT_EQ(reopen()->GetInt("LastCompletedLevelNumber", 0), 4);
    engine.SetPaused(false);
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));

    engine.Store().SetInt("vibroOn", 0);
    // The first key was saved by the pause. The second was set after resuming, which saves
    // nothing, so it is still in memory.
    EXPECT_TRUE(reopen()->HasKey("LastCompletedLevelNumber"));
    EXPECT_FALSE(reopen()->HasKey("vibroOn"));
    engine.Quit();
    // The default differs from the stored 0, so a missing key would fail here.
    EXPECT_EQ(reopen()->GetInt("vibroOn", 1), 0);
    EXPECT_TRUE(messages.str().empty()) << messages.str();
}

} // namespace
} // namespace rv::test

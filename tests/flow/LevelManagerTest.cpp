/*
 * Drives the level manager through levels by ending pieces by hand, and checks the stage number,
 * the piece list, the stored progress and the recorded events. A sink or a loss enters as
 * LevelEnded on a piece; the manager answers with events and logs, which the harness keeps in one
 * ordered trace. Stored progress has to be seeded before the game starts. The finished piece stays
 * in the list as entry 0, so from stage 2 on the played piece is entry 1. Two tests build their
 * own harness, one with the real game scene and one to check a store wipe.
 */
#include "flow/LevelManager.h"
#include "flow/Generator.h"
#include "flow/Level.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace rv::test {
namespace {

using json = nlohmann::ordered_json;

struct LevelManagerFixture : ::testing::Test {
    void SetUp() override {
        storePath = (std::filesystem::temp_directory_path() /
                     ("rolvane-flow-" + std::to_string(::getpid()) + ".db"))
                        .string();
        RemoveStore();
        game = std::make_unique<GameHarness>(FlowFixture("flow.json"), storePath);
        ASSERT_TRUE(game->loaded) << game->ErrorText();
    }
    // Progress is written before the game starts because the manager picks its level from it:
    // Start(11) plays level 12. With 0 the key is left unset, as on a first launch.
    LevelManager& Start(int lastCompleted = 0) {
        if (lastCompleted) {
            game->store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, lastCompleted);
        }
        game->Start();
        return *LevelManager::Instance();
    }
    // The piece being played: entry 0 on stage 1, entry 1 after.
    static Level* Current(LevelManager& lm) {
        size_t i = lm.currentStageNumber == 1 ? 0 : 1;
        return i < lm.CurrentStages().size() ? lm.CurrentStages()[i].Get() : nullptr;
    }
    void TearDown() override {
        game.reset();
        RemoveStore();
    }
    // Runs before and after each test, so files left by an aborted run with the same process id
    // cannot pass for progress.
    void RemoveStore() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(storePath + suffix);
        }
    }
    std::string storePath;
    std::unique_ptr<GameHarness> game;
};

TEST_F(LevelManagerFixture, CleanLevelAdvancesStageByStageThenCompletesAndStores) {
    LevelManager& lm = Start();
    ASSERT_FALSE(game->Trace().empty());
    EXPECT_EQ(game->Trace()[0]["name"], "LEVEL_START");
    // The log carries the last completed number, 0, while the event below carries the level being
    // started, 1.
    EXPECT_EQ(game->Logs("LEVEL_START"),
              (std::vector<json>{{{"level_number", 0}, {"secs_in_game", 0}}}));
    EXPECT_EQ(game->Raises("OnLevelStarted"),
              (std::vector<json>{json::array({{"Short", "Long", "Mid"}, 1})}));
    EXPECT_EQ(lm.CurrentStagesCount(), 3);

    // The handles are copied, so they still tell which pieces were destroyed after the manager has
    // dropped them from its own list.
    std::vector<Handle<Level>> pieces = lm.CurrentStages();
    Current(lm)->LevelEnded(true);
    EXPECT_EQ(lm.CurrentStages().size(), 3u) << "the finished piece stays as entry 0";
    Current(lm)->LevelEnded(true);
    EXPECT_FALSE(pieces[0]) << "pieces before the finished one are destroyed";
    EXPECT_EQ(lm.CurrentStages().size(), 2u);
    EXPECT_EQ(game->Raises("OnLevelEnded").size(), 0u);
    Current(lm)->LevelEnded(true);

    // Each event carries the stage reached, not the one finished: three sinks give 2, 3 and 4, the
    // last being one past the third piece. The report below gives the same 4 as stages_number.
    EXPECT_EQ(game->Raises("OnStageComplete"), (std::vector<json>{{2}, {3}, {4}}));
    EXPECT_EQ(game->Raises("OnLevelEnded"), (std::vector<json>{{true}}));
    EXPECT_EQ(lm.LastCompletedLevelNumber(), 1);
    EXPECT_TRUE(lm.IsLevelEnd());
    {
        // What a restart of the program would read: the completed level reached the disk.
        std::ostringstream messages;
        // A second store on the same file sees what was flushed, not what the game's own store
        // still holds in memory.
        auto disk = KeyValueStore::Open(storePath, messages);
        EXPECT_EQ(disk->GetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 0), 1);
    }
    EXPECT_EQ(game->Logs("LEVEL_COMPLETED"), (std::vector<json>{{{"level_number", 1},
                                                                 {"stages_number", 4},
                                                                 {"secs_in_game", 0},
                                                                 {"attempts_count", 0},
                                                                 {"revives_count", 0}}}));
    // The report carries the counts before the statistics reset them on OnLevelEnded(true).
    size_t logAt = 0, eventAt = 0;
    // Logs and events share one trace, so their indexes can be compared. Each of the two names
    // occurs once by now, as checked above.
    for (size_t i = 0; i < game->Trace().size(); ++i) {
        if (game->Trace()[i]["name"] == "LEVEL_COMPLETED") {
            logAt = i;
        }
        if (game->Trace()[i]["name"] == "OnLevelEnded") {
            eventAt = i;
        }
    }
    EXPECT_LT(logAt, eventAt);

    // Nothing loses a completed level: a loss only raises the same stage number again.
    lm.StageEnd(false, false);
    EXPECT_EQ(game->Raises("OnStageComplete").back(), json{4});
    EXPECT_TRUE(game->Logs("LEVEL_DIE").empty());

    // The next level is the table's second, a single piece completed by its first sink.
    lm.EndScreenOnNextLevel();
    EXPECT_EQ(game->Raises("OnLevelDestroyed").size(), 1u);
    EXPECT_EQ(game->Raises("OnLevelStarted").back(), json::array({{"Short"}, 2}));
    EXPECT_EQ(game->records.gameAnalytics->lines.back()["call"], "levelUp");
    EXPECT_EQ(game->records.gameAnalytics->lines.back()["level"], 1);
    Current(lm)->LevelEnded(true);
    // 2 and not 5: the new level counts its stages from 1 again.
    EXPECT_EQ(game->Raises("OnStageComplete").back(), json{2});
    EXPECT_EQ(lm.LastCompletedLevelNumber(), 2);
}

TEST_F(LevelManagerFixture, LossThenContinueRecreatesTheCurrentPiece) {
    LevelManager& lm = Start();
    // The neighbour is the piece ahead on stage 1 and the already finished piece on stage 2, so
    // both sides of the replaced entry are checked.
    for (int stage : {1, 2}) {
        Level* before = Current(lm);
        Level* other = lm.CurrentStages()[stage == 1 ? 1 : 0].Get();
        Vec3 where = before->GetTransform().Position();
        before->LevelEnded(false);
        before->LevelEnded(true); // a piece reports once: this sink is ignored
        EXPECT_EQ(game->Raises("OnLevelEnded").back(), json{false});
        EXPECT_EQ(lm.currentStageNumber, stage);

        // The raw pointer dangles once the continue has replaced the piece; the handle can still
        // be asked.
        Handle<Level> old(before);
        lm.DeadScreenOnReborn();
        Level* fresh = Current(lm);
        ASSERT_NE(fresh, nullptr);
        EXPECT_FALSE(old) << "stage " << stage;
        EXPECT_EQ(fresh->Object().name, std::string(stage == 1 ? "Short" : "Long"));
        EXPECT_EQ(fresh->GetTransform().Position(), where);
        EXPECT_EQ(lm.CurrentStages()[stage == 1 ? 1 : 0].Get(), other) << "others untouched";
        fresh->LevelEnded(true);
        EXPECT_EQ(lm.currentStageNumber, stage + 1);
    }
    EXPECT_EQ(game->Logs("LEVEL_DIE").size(), 2u);
    EXPECT_TRUE(game->Raises("OnLevelStarted").size() == 1) << "a continue starts no level";
}

// A ball kept creeping (as a hole's pull can hold it against a cushion) never reads as
// stopped; the shot is lost once it has lasted the longest a shot may, not never.
TEST(LevelManagerShotTest, AShotWhoseBallNeverSleepsIsLostAfterTheLongestShot) {
    auto game = std::make_unique<GameHarness>(
        std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json", "");
    ASSERT_TRUE(game->loaded) << game->ErrorText();
    game->Start();
    LevelManager& lm = *LevelManager::Instance();
    game->Frames(90);
    Ball* ball = lm.CurrentBall();
    ASSERT_TRUE(ball && ball->Body() && ball->isShotAvailable);
    ball->Shot(0, 0.01f);
    const int longest = int(LevelManager::LONGEST_SHOT_SECONDS * 60);
    int frames = 0;
    // The limit of twice the longest shot ends the loop when no loss is raised, so a failure
    // cannot hang the run. The ball is fetched anew each frame because it may be gone.
    for (; game->Raises("OnLevelEnded").empty() && frames < 2 * longest; ++frames) {
        if (Ball* b = lm.CurrentBall(); b && b->Body()) {
            // The sign flips every frame, so the ball has speed without getting anywhere: 0.2 a
            // second one way for a sixtieth of a second, then back.
            b->Body()->SetVelocity({frames % 2 ? 0.2f : -0.2f, 0, 0});
        }
        game->Frames(1);
    }
    EXPECT_EQ(game->Raises("OnLevelEnded"), (std::vector<json>{{false}}));
    EXPECT_NEAR(frames, longest, 2);
    EXPECT_EQ(game->Logs("LEVEL_DIE").size(), 1u);
}

TEST_F(LevelManagerFixture, SinkAheadAdvancesByThePiecesPassedAndOffTheListByOne) {
    LevelManager& lm = Start();
    Handle<Level> first = lm.CurrentStages()[0];
    // Sunk on the second piece while the first is played: both are passed.
    lm.CurrentStages()[1]->LevelEnded(true);
    EXPECT_FALSE(first) << "the current piece goes too";
    // Stage 1 plus the two pieces passed gives 3. The sunk piece is now entry 0, with one more
    // left to play.
    EXPECT_EQ(lm.currentStageNumber, 3);
    EXPECT_EQ(lm.CurrentStages().size(), 2u);

    // A border piece is not in the list: one stage on, the advance branch.
    lm.generator->StartLevelBorder()->LevelEnded(true);
    // Stage 4 lies past the three pieces, yet the level does not end: for a piece off the list the
    // stage event is raised and the level event is not.
    EXPECT_EQ(lm.currentStageNumber, 4);
    EXPECT_EQ(game->Raises("OnStageComplete"), (std::vector<json>{{3}, {4}}));
    EXPECT_TRUE(game->Raises("OnLevelEnded").empty());
}

TEST_F(LevelManagerFixture, RestartRebuildsTheSameDrawnPieces) {
    // Level 12 has drawn pieces, so equal names after both restarts show that the first draw is
    // reused.
    LevelManager& lm = Start(11);
    json started = game->Raises("OnLevelStarted").at(0);
    EXPECT_EQ(started[1], 12);
    EXPECT_EQ(started[0].size(), 3u);
    lm.CurrentStages()[0]->LevelEnded(false);
    lm.DeadScreenOnRestart();
    lm.RestartScreenOnRestartNew();
    ASSERT_EQ(game->Raises("OnLevelStarted").size(), 3u);
    EXPECT_EQ(game->Raises("OnLevelStarted")[1], started);
    EXPECT_EQ(game->Raises("OnLevelStarted")[2], started);
    EXPECT_EQ(game->Raises("OnLevelDestroyed").size(), 2u);
    EXPECT_EQ(lm.generator->ExistedLevels().size(), 3u) << "the old pieces are gone";
}

TEST_F(LevelManagerFixture, ProgressPercentOfPassedStages) {
    LevelManager& lm = Start();
    // Passed stages out of three pieces, cut to a whole percent: on stage 3 two of three are
    // passed, 66.67, which gives 66.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 33}, {3, 66}};
    for (auto [stage, percent] : cases) {
        lm.currentStageNumber = stage;
        EXPECT_EQ(lm.CalcProgressPercent(), percent) << stage;
    }
}

TEST_F(LevelManagerFixture, SkipAndSetLevelMoveOnWithoutAFlush) {
    LevelManager& lm = Start();
    // Clears the writes pending from the start, so the last check speaks for the skip and the set
    // alone.
    game->store().Flush();
    lm.UiManagerOnSkip();
    EXPECT_EQ(
        game->Logs("LEVEL_SKIP"),
        (std::vector<json>{{{"level_number", 0}, {"stages_number", 1}, {"secs_in_game", 0}}}));
    EXPECT_EQ(lm.LastCompletedLevelNumber(), 1);
    EXPECT_EQ(game->Raises("OnLevelStarted").back()[1], 2);
    // The argument is the last completed level, so 4 starts level 5.
    lm.DebugScreenOnSetLevel(4);
    EXPECT_EQ(game->Raises("OnLevelStarted").back()[1], 5);
    EXPECT_TRUE(game->store().HasPendingChanges());
}

TEST(LevelManagerResetTest, ResetPrefsWipesTheStoreAndAMissingGeneratorIsSkipped) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("rolvane-reset-" + std::to_string(::getpid()) + ".db"))
                           .string();
    {
        // This game is closed before the next one opens the file, so the values have to come off
        // the disk. The keys cover more than the completed level, since the wipe must take the
        // whole store.
        GameHarness before(FlowFixture("flow.json"), path);
        before.store().SetInt("LastCompletedLevelNumber", 7);
        before.store().SetInt("12_current_last_stage_number_0", 1);
        before.store().SetInt("vibroOn", 0);
    }
    {
        GameHarness game(FlowFixture("reset.json"), path);
        ASSERT_TRUE(game.loaded) << game.ErrorText();
        // Checked before Start, so the wipe has to happen while the scene loads.
        for (const char* key :
             {"LastCompletedLevelNumber", "12_current_last_stage_number_0", "vibroOn"}) {
            EXPECT_FALSE(game.store().HasKey(key)) << key;
        }
        game.Start();
        game.Frames(3);
        // Without a generator the level still starts, as number 1 with an empty piece list.
        EXPECT_EQ(game.Raises("OnLevelStarted").at(0), json::array({json::array(), 1}));
        EXPECT_EQ(LevelManager::Instance()->CurrentStages().size(), 0u);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
}

} // namespace
} // namespace rv::test

// Whole levels of the real game scene, played headless: the ball is launched with Shot at
// angles computed from the hole positions, as a player lining up a shot would.
#include "flow/Generator.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"
#include "support/GameHarness.h"
#include "support/HoleAim.h"
#include "support/RunRolvane.h"
#include "table/Hole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr int MAX_WAIT_FRAMES = 900;

std::string GameScene() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

struct GameSceneFixture : ::testing::Test {
    void SetUp() override {
        storePath =
            (fs::temp_directory_path() / ("rolvane-e2e-" + std::to_string(::getpid()) + ".db"))
                .string();
        RemoveStore();
    }
    void TearDown() override {
        game.reset();
        RemoveStore();
    }
    void RemoveStore() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(storePath + suffix);
        }
    }
    // A launch of the program on the same data.
    // With savedList, the pieces of the next level as the generator saves a draw: indices into
    // its templates, one per position.
    LevelManager& Launch(int lastCompleted = -1, const std::vector<int>& savedList = {}) {
        game.reset();
        game = std::make_unique<GameHarness>(GameScene(), storePath);
        EXPECT_TRUE(game->loaded) << game->ErrorText();
        if (lastCompleted >= 0) {
            game->store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, lastCompleted);
        }
        for (size_t p = 0; p < savedList.size(); ++p) {
            game->store().SetInt(std::to_string(lastCompleted + 1) +
                                     Generator::CURRENT_LAST_STAGE_NUMBER_PREFIX +
                                     std::to_string(p),
                                 savedList[p]);
        }
        game->Start();
        return *LevelManager::Instance();
    }
    LevelManager& lm() { return *LevelManager::Instance(); }
    Level* CurrentPiece() {
        size_t i = lm().currentStageNumber == 1 ? 0 : 1;
        return i < lm().CurrentStages().size() ? lm().CurrentStages()[i].Get() : nullptr;
    }
    // Frames until the ball may be shot; false if it never comes to rest.
    bool WaitForShot() {
        for (int f = 0; f < MAX_WAIT_FRAMES; ++f) {
            Ball* ball = lm().CurrentBall();
            if (ball && ball->IsStopped() && ball->isShotAvailable) {
                return true;
            }
            game->Frames(1);
        }
        return false;
    }
    // Aims at the nearest hole of the current piece with the strength that rolls it there.
    void ShootAtHole() {
        Ball* ball = lm().CurrentBall();
        Level* piece = CurrentPiece();
        ASSERT_TRUE(ball && piece && !piece->holes.empty());
        std::optional<HoleAim> aim = AimAtNearestHole(*ball, *piece);
        ASSERT_TRUE(aim);
        ball->Shot(aim->angle, aim->coefficient);
    }
    // Frames until something ends the stage: a new stage number or a raise of OnLevelEnded.
    void PlayOut() {
        int stage = lm().currentStageNumber;
        size_t ended = game->Raises("OnLevelEnded").size();
        for (int f = 0; f < MAX_WAIT_FRAMES; ++f) {
            if (lm().currentStageNumber != stage || game->Raises("OnLevelEnded").size() != ended) {
                return;
            }
            game->Frames(1);
        }
        Ball* ball = lm().CurrentBall();
        Vec3 at = ball ? ball->GetTransform().Position() : Vec3{};
        FAIL() << "the shot on stage " << stage << " of "
               << (CurrentPiece() ? CurrentPiece()->Object().name : "?") << " never ended; ball at "
               << at.x << ", " << at.y << ", " << at.z;
    }
    void SinkCurrentStage() {
        ASSERT_TRUE(WaitForShot());
        ShootAtHole();
        PlayOut();
    }
    std::vector<std::string> PieceNames() {
        std::vector<std::string> names;
        for (const auto& piece : lm().CurrentStages()) {
            names.push_back(lm().generator->TemplateOf(piece.Get()).Name());
        }
        return names;
    }

    std::string storePath;
    std::unique_ptr<GameHarness> game;
};

TEST_F(GameSceneFixture, LevelOneIsPlayedStageByStageAndTheNextLaunchBuildsLevelTwo) {
    LevelManager& manager = Launch();
    int count = manager.CurrentStagesCount();
    ASSERT_GE(count, 2);
    for (int stage = 1; stage <= count; ++stage) {
        SinkCurrentStage();
        ASSERT_EQ(manager.currentStageNumber, stage + 1) << "stage " << stage << " not sunk";
    }
    std::vector<json> stages;
    for (int n = 2; n <= count + 1; ++n) {
        stages.push_back(json{n});
    }
    EXPECT_EQ(game->Raises("OnStageComplete"), stages);
    EXPECT_EQ(game->Raises("OnLevelEnded"), (std::vector<json>{{true}}));
    EXPECT_TRUE(game->Logs("LEVEL_DIE").empty());

    // A new launch reads the stored number and builds level 2 from the table.
    LevelManager& again = Launch();
    EXPECT_EQ(again.LastCompletedLevelNumber(), 1);
    EXPECT_EQ(game->Raises("OnLevelStarted").at(0)[1], 2);
    std::vector<std::string> table;
    for (const TemplateRef& t : again.generator->stages.at(1).levels) {
        table.push_back(t.Name());
    }
    EXPECT_EQ(PieceNames(), table);
    EXPECT_EQ(game->Logs("LEVEL_START").at(0)["level_number"], 1);
}

TEST_F(GameSceneFixture, AStopAFallAndAnExitEachLoseTheAttemptOnce) {
    struct Case {
        const char* what;
        std::function<void(Ball&)> act;
    };
    const Case cases[] = {
        {"stop after a weak shot", [](Ball& b) { b.Shot(0, 0); }},
        {"fall below the line",
         [](Ball& b) {
             b.Body()->SetPosition(b.GetTransform().Position() + Vec3{12, 1, 0});
         }},
        {"out of bounds",
         [](Ball& b) {
             b.Body()->SetPosition(b.GetTransform().Position() + Vec3{4.5f, 0.5f, 0});
         }},
    };
    for (const Case& c : cases) {
        LevelManager& manager = Launch();
        ASSERT_TRUE(WaitForShot()) << c.what;
        Handle<Ball> ball(manager.CurrentBall());
        c.act(*ball);
        // Long enough for the stop, the fall and the shrink-away.
        game->Frames(600);
        EXPECT_EQ(game->Raises("OnLevelEnded"), (std::vector<json>{{false}})) << c.what;
        EXPECT_EQ(game->Logs("LEVEL_DIE").size(), 1u) << c.what;
        EXPECT_FALSE(ball) << c.what << ": the lost ball shrinks away";
        EXPECT_EQ(manager.currentStageNumber, 1) << c.what;
        RemoveStore();
    }
}

TEST_F(GameSceneFixture, RestartRebuildsAndContinueRecreatesTheCurrentPiece) {
    // A level past the table, built from its saved list: the first two easy pieces, as a
    // straight shot at the nearest hole sinks on them (a fresh draw may open on any piece).
    LevelManager& manager = Launch(34, {0, 1, 0, 1});
    std::vector<std::string> drawn = PieceNames();
    ASSERT_EQ(drawn.size(), 4u);
    ASSERT_EQ(drawn[0], manager.generator->AllLevelTemplates().at(0).Name());
    SinkCurrentStage();
    ASSERT_EQ(manager.currentStageNumber, 2);

    // Lose on stage 2, then continue: a new ball and a fresh copy of the piece in place.
    ASSERT_TRUE(WaitForShot());
    Handle<Level> lostOn(CurrentPiece());
    Handle<Level> behind(manager.CurrentStages()[0]);
    Vec3 where = lostOn->GetTransform().Position();
    manager.CurrentBall()->Shot(180, 0);
    game->Frames(600);
    ASSERT_EQ(game->Raises("OnLevelEnded"), (std::vector<json>{{false}}));
    manager.DeadScreenOnReborn();
    EXPECT_FALSE(lostOn);
    ASSERT_NE(CurrentPiece(), nullptr);
    EXPECT_EQ(CurrentPiece()->GetTransform().Position(), where);
    EXPECT_EQ(manager.CurrentStages()[0], behind) << "the piece behind stays";
    EXPECT_EQ(PieceNames()[1], drawn[1]);
    EXPECT_EQ(game->Raises("OnBallCreated").size(), 2u);
    // The fresh piece reports again.
    SinkCurrentStage();
    EXPECT_EQ(manager.currentStageNumber, 3);

    // A restart builds the same pieces, and so does the next launch of the program.
    manager.DeadScreenOnRestart();
    EXPECT_EQ(PieceNames(), drawn);
    EXPECT_EQ(manager.currentStageNumber, 1);
    LevelManager& relaunched = Launch();
    EXPECT_EQ(relaunched.LastCompletedLevelNumber(), 34);
    EXPECT_EQ(PieceNames(), drawn);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(GameSceneAppTest, FirstTraceLineWithAFreshDataFolderAndTypedAnalytics) {
    fs::path dir = fs::path(::testing::TempDir()) / "e2e-fresh";
    fs::remove_all(dir);
    RunResult r = RunRolvane("--headless --frames 20 --seed 1 --data-dir " + dir.string() +
                             " --trace " + (dir / "trace.jsonl").string());
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream trace(dir / "trace.jsonl");
    std::string text;
    std::getline(trace, text);
    // The menu is put up while the scene is made, before the first level starts.
    EXPECT_EQ(json::parse(text), (json{{"frame", 0}, {"kind", "screen"}, {"name", "Menu"}}));
    json line;
    while (std::getline(trace, text) && (line = json::parse(text))["kind"] != "log") {
    }
    EXPECT_EQ(line["kind"], "log");
    EXPECT_EQ(line["name"], "LEVEL_START");
    EXPECT_TRUE(line["params"]["level_number"].is_number());
    EXPECT_EQ(line["params"]["level_number"], 0);

    std::ifstream ga(dir / AnalyticsServices::GAME_ANALYTICS_FILE);
    std::vector<json> events;
    for (std::string text; std::getline(ga, text);) {
        events.push_back(json::parse(text));
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1]["name"], "LEVEL_START");
    EXPECT_TRUE(events[1]["parameters"]["level_number"].is_number());
    EXPECT_TRUE(events[1]["parameters"]["secs_in_game"].is_number());
}

TEST(GameSceneAppTest, GenerateStagesWithOneSeedLeavesTheSameFile) {
    fs::path dir = fs::path(::testing::TempDir()) / "e2e-generate";
    fs::remove_all(dir);
    // The whole assets folder: the scene may name pictures and fonts beside it.
    fs::create_directories(dir);
    fs::copy(fs::path(ROLVANE_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
    fs::path scene = dir / "assets/scene/game.json";
    std::string authored = ReadFile(scene);
    for (int run = 0; run < 2; ++run) {
        RunResult r = RunRolvane("generate-stages --scene " + scene.string() + " --seed 2026");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("prebuilt table of 30 levels"), std::string::npos) << r.output;
        // The shipped table is the one this seed makes.
        EXPECT_EQ(ReadFile(scene), authored) << "run " << run;
    }
}

} // namespace
} // namespace rv::test

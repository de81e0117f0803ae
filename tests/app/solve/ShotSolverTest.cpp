// The solver against the game itself: shots it has swept are dragged by a player in a full
// headless game of the same piece, and must end the same way at the same moment; its own
// in-process play must agree with its sweep; and the command line says what is wrong.
#include "app/solve/ShotSolver.h"
#include "app/solve/CommonPeriod.h"
#include "app/solve/ShotSweep.h"
#include "flow/Generator.h"
#include "support/DragPlayer.h"
#include "support/RunRolvane.h"
#include "table/NegativeObstacle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

TEST(CommonPeriodTest, LeastCommonMultipleWithinTheLimit) {
    struct Case {
        std::vector<float> periods;
        bool shared;
        float period;
    };
    const Case cases[] = {
        {{}, true, 0},
        {{3.8f}, true, 3.8f},
        {{2, 3}, true, 6},
        {{1.5f, 2.25f}, true, 4.5f},
        {{0.7f, 1.1f}, true, 7.7f},
        {{3.8f, 3.8f, 1.9f}, true, 3.8f},
        {{3, 7}, false, 0}, // 21 s is too long
        {{12}, false, 0},   // one mover alone, too slow
        {{1, 0}, false, 0}, // a mover that never moves on
        {{1, -2}, false, 0},
    };
    for (const Case& c : cases) {
        float period = -1;
        EXPECT_EQ(CommonPeriod(c.periods, ShotSolver::LONGEST_COMMON_PERIOD, period), c.shared)
            << ::testing::PrintToString(c.periods);
        if (c.shared) {
            EXPECT_NEAR(period, c.period, 1e-4f) << ::testing::PrintToString(c.periods);
        }
    }
}

// Outcome of the player's last shot, read from the game as it stands when the stage ended.
ShotOutcome GameOutcome(DragPlayer& player, size_t stagesBefore) {
    if (player.game.Raises("OnStageComplete").size() > stagesBefore) {
        return ShotOutcome::Sunk;
    }
    Ball* ball = player.Manager().CurrentBall();
    if (ball && ball->GetTransform().Position().y < player.Manager().maxYPosition) {
        return ShotOutcome::Fell;
    }
    std::vector<nlohmann::ordered_json> ended = player.game.Raises("Level.OnLevelEnded");
    if (!ended.empty()) {
        for (const auto& h : player.CurrentPiece()->negativeObstacles) {
            if (h && !h->IsActive()) {
                return ShotOutcome::Hazard;
            }
        }
        return ShotOutcome::OutOfBounds;
    }
    return player.game.Raises("OnLevelEnded").empty() ? ShotOutcome::Undecided
                                                      : ShotOutcome::Stopped;
}

struct SweptShot {
    int moment, pull, angle;
};

// Shots of the sweep, one of each outcome it found, each between neighbouring angles that end
// the same way: a shot on the edge of a region is decided by a hair and tells nothing. (Pulls
// that sink are a narrow band, so the pull's neighbours may differ.)
std::vector<SweptShot> OneShotOfEachOutcome(const SweepResult& sweep) {
    std::vector<SweptShot> out;
    bool seen[SHOT_OUTCOME_COUNT] = {};
    const SweepGrid& g = sweep.grid;
    for (int m = 0; m < g.moments; ++m) {
        for (int p = 1; p + 1 < g.pulls; ++p) {
            for (int a = 1; a + 1 < g.angles; ++a) {
                ShotOutcome o = sweep.At(m, p, a).outcome;
                bool settled =
                    sweep.At(m, p - 1, a).outcome == o && sweep.At(m, p + 1, a).outcome == o &&
                    sweep.At(m, p, a - 1).outcome == o && sweep.At(m, p, a + 1).outcome == o;
                if (settled && !seen[int(o)]) {
                    seen[int(o)] = true;
                    out.push_back({m, p, a});
                }
            }
        }
    }
    return out;
}

struct SolverAgainstGame : ::testing::TestWithParam<const char*> {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-solver-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
};

TEST_P(SolverAgainstGame, SweptShotsEndTheSameWhenDraggedInAFullGame) {
    const std::string piece = GetParam();
    std::vector<SweptShot> picked;
    SweepResult sweep;
    std::vector<long> releaseFrames;
    std::vector<ShotResult> played;
    {
        ShotSolver solver(GameScenePath());
        ASSERT_TRUE(solver.Loaded());
        std::string problem;
        ASSERT_TRUE(solver.SetPiece(piece, problem)) << problem;
        ASSERT_TRUE(ShotSweep::Run(solver, {31, 16, 3}, 0, sweep, problem)) << problem;
        picked = OneShotOfEachOutcome(sweep);
        for (const SweptShot& s : picked) {
            float moment = sweep.MomentAt(s.moment);
            releaseFrames.push_back(solver.ReleaseFrameFor(moment));
            // The in-process play, on a level built again, agrees with the forked sweep.
            played.push_back(solver.Play({sweep.AngleAt(s.angle), sweep.PullAt(s.pull), moment}));
        }
    }
    ASSERT_GE(picked.size(), 2u) << "the sweep found one outcome only";
    bool sunk = false;
    for (size_t i = 0; i < picked.size(); ++i) {
        const SweptShot& s = picked[i];
        const ShotResult& swept = sweep.At(s.moment, s.pull, s.angle);
        sunk = sunk || swept.outcome == ShotOutcome::Sunk;
        SCOPED_TRACE(std::string(OutcomeName(swept.outcome)) + " at angle " +
                     std::to_string(sweep.AngleAt(s.angle)) + ", pull " +
                     std::to_string(sweep.PullAt(s.pull)));
        EXPECT_EQ(played[i].outcome, swept.outcome);
        EXPECT_NEAR(played[i].moment, swept.moment, 1e-4f);

        DragPlayer player((base / (std::to_string(i) + ".db")).string(), [&](GameHarness& game) {
            Generator* generator = game.Find<Generator>("/Managers/Generator");
            generator->stages = {Generator::Stage{{game.scene().GetTemplates().Find(piece)}}};
        });
        // The drag's release lands on the frame the solver released on, when the cue has been
        // ready for a while.
        long dragFrame = releaseFrames[i] - (DRAG_STEPS + 2);
        ASSERT_LE(player.Frame(), dragFrame);
        player.game.Frames(int(dragFrame - player.Frame()));
        size_t stages = player.game.Raises("OnStageComplete").size();
        player.Drag(sweep.AngleAt(s.angle), sweep.PullAt(s.pull));
        ASSERT_TRUE(player.PlayOut());
        EXPECT_EQ(GameOutcome(player, stages), swept.outcome);
        std::vector<nlohmann::ordered_json> shots = player.Stamped("OnShot");
        ASSERT_EQ(shots.size(), 1u);
        if (sweep.space.period > 0) {
            float strike = float(shots[0][0].get<long>()) * ShotSolver::FRAME_SECONDS;
            EXPECT_NEAR(std::fmod(strike, sweep.space.period), swept.moment, 1e-3f);
        }
    }
    EXPECT_TRUE(sunk) << "no shot of the sweep sank";
}

// The easy first piece and the hard one with a shuttle that makes the moment matter.
INSTANTIATE_TEST_SUITE_P(Pieces, SolverAgainstGame,
                         ::testing::Values("Easy_Straight", "Hard_Shuttle"));

TEST(ShotSolverTest, PieceProblemsAreNamed) {
    ShotSolver solver(GameScenePath());
    ASSERT_TRUE(solver.Loaded());
    std::string problem;
    EXPECT_FALSE(solver.SetPiece("Border_End", problem));
    EXPECT_NE(problem.find("'Border_End' is not a piece of the generator's pools"),
              std::string::npos)
        << problem;
    // The pools in the generator's order, each piece with its pool.
    std::vector<std::string> pools;
    std::vector<std::string> names;
    for (const PoolPiece& p : solver.Pieces()) {
        if (pools.empty() || pools.back() != p.pool) {
            pools.push_back(p.pool);
        }
        names.push_back(p.pool + ":" + p.name);
    }
    EXPECT_EQ(pools, (std::vector<std::string>{"easy", "medium", "hard"}));
    for (const char* name : {"easy:Easy_Straight", "medium:Medium_Bumpers", "hard:Hard_Shuttle"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    ASSERT_TRUE(solver.SetPiece("Hard_Shuttle", problem)) << problem;
    EXPECT_NEAR(solver.Space().period, 3.8f, 1e-4f);
    ASSERT_TRUE(solver.SetPiece("Easy_Straight", problem)) << problem;
    EXPECT_EQ(solver.Space().period, 0);
    EXPECT_EQ(solver.Space().minAngle, -90);
    EXPECT_EQ(solver.Space().maxAngle, 90);
    EXPECT_NEAR(solver.Space().minPull, 0.05f / 0.36f, 1e-5f);
    // A drag shorter than the shortest that shoots does not strike.
    EXPECT_EQ(solver.Play({0, solver.Space().minPull * 0.9f, 0}).outcome, ShotOutcome::Undecided);
}

struct SolveCommandTest : SolverAgainstGame {};

TEST_F(SolveCommandTest, PrintsTheSharesAndWritesThePicture) {
    fs::path png = base / "space.png";
    RunResult run = RunRolvane(
        "solve --piece Medium_Bumpers --angles 9 --pulls 4 --workers 4 --png " + png.string());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* text : {"Medium_Bumpers (medium pool): 36 shots", "sunk", "stopped",
                             "out of bounds", "most forgiving winning shot: ", "picture: "}) {
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
    ASSERT_TRUE(fs::exists(png));
    std::ifstream in(png, std::ios::binary);
    char head[24] = {};
    in.read(head, sizeof head);
    auto be32 = [&](int at) {
        return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
               (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
    };
    EXPECT_EQ(std::string(head + 1, 3), "PNG");
    EXPECT_EQ(be32(16), 9u * (720 / 9)); // angle across
    EXPECT_EQ(be32(20), 4u * (360 / 4)); // pull up
}

TEST_F(SolveCommandTest, BadRequestsSayWhatIsWrong) {
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"solve", "name a piece with --piece NAME, solve them all with --all, or rate the levels "
                  "with --levels"},
        {"solve --levels --all", "excludes"},
        {"solve --levels --piece Easy_Pair", "excludes"},
        {"solve --all --spread 0.1", "requires --levels"},
        {"solve --levels --spread 1.5", "--spread"},
        {"solve --piece Nope", "'Nope' is not a piece of the scene's pools; they are: "
                               "Easy_Straight Easy_Pair"},
        {"solve --piece Easy_Pair --all", "excludes"},
        {"solve --piece Easy_Pair --angles 0", "--angles"},
        {"solve --all --angles 2000 --pulls 2000 --moments 2", "more than 4000000 shots"},
    };
    for (const Case& c : cases) {
        RunResult run = RunRolvane(c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    }
}

TEST_F(SolveCommandTest, MoversWithoutACommonPeriodAreRefused) {
    // A copy of the shipped scene whose shuttle takes 12.6 s to come round.
    fs::copy(fs::path(ROLVANE_SOURCE_DIR) / "assets", base / "assets", fs::copy_options::recursive);
    fs::path shuttle = base / "assets/scene/pieces/hard_shuttle.json";
    nlohmann::ordered_json piece = nlohmann::ordered_json::parse(std::ifstream(shuttle));
    bool edited = false;
    for (auto& child : piece["templates"]["Hard_Shuttle"]["children"]) {
        if (child.value("template", "") == "Shuttle") {
            child["overrides"]["Block/MovingObstacle.toDuration"] = 6;
            child["overrides"]["Block/MovingObstacle.toDelay"] = 0.3;
            edited = true;
        }
    }
    ASSERT_TRUE(edited) << "no Shuttle copy on Hard_Shuttle";
    std::ofstream(shuttle) << piece.dump(2);
    RunResult run = RunRolvane("solve --piece Hard_Shuttle --angles 3 --pulls 2 --scene " +
                               (base / "assets/scene/game.json").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Hard_Shuttle: its movers share no period of 10 s or less "
                              "(periods: 12.60 s)"),
              std::string::npos)
        << run.output;
}

} // namespace
} // namespace rv::test

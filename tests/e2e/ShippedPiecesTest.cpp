// Every piece the game ships can be won and is as hard as its pool says: a coarse sweep of its
// shot space through the real game finds a shot that sinks, and its winning share lies in the
// pool's band. One test per pool, so that ctest runs the pools side by side.
#include "app/solve/ShotSweep.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::test {
namespace {

std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

// The winning shares the pools are designed to, on the solver's default grid.
struct PoolBand {
    const char* pool;
    double low;
    double high;
};

void PrintTo(const PoolBand& band, std::ostream* os) {
    *os << band.pool;
}

constexpr PoolBand BANDS[] = {{"easy", 0.15, 1.0}, {"medium", 0.05, 0.15}, {"hard", 0.01, 0.05}};

// The coarse grid of the test, and how far its shares stray from the default grid's (100
// angles x 20 pulls, 8 moments): at most 3.7 points (Easy_Funnel, 20.7 % against 24.4 %) over
// the easy and medium pieces when this was set, most pieces within 2.
constexpr SweepGrid COARSE{61, 10, 2};
constexpr double TOLERANCE = 0.04;

class ShippedPieces : public ::testing::TestWithParam<PoolBand> {};

TEST_P(ShippedPieces, EveryPieceHasAWinningShotAndSitsInItsPoolsBand) {
    const PoolBand& band = GetParam();
    std::vector<PoolPiece> pieces;
    {
        ShotSolver probe(GameScenePath());
        ASSERT_TRUE(probe.Loaded());
        for (const PoolPiece& p : probe.Pieces()) {
            if (p.pool == band.pool) {
                pieces.push_back(p);
            }
        }
    }
    ASSERT_FALSE(pieces.empty()) << "no piece in the " << band.pool << " pool";
    for (const PoolPiece& piece : pieces) {
        // One solver at a time: the game's class-wide events are shared by the process.
        ShotSolver solver(GameScenePath());
        std::string problem;
        ASSERT_TRUE(solver.SetPiece(piece.name, problem)) << piece.name << ": " << problem;
        SweepResult sweep;
        ASSERT_TRUE(ShotSweep::Run(solver, COARSE, 0, sweep, problem))
            << piece.name << ": " << problem;
        double sunk = sweep.Shares()[size_t(ShotOutcome::Sunk)];
        EXPECT_GT(sunk, 0) << piece.name << " (" << band.pool << " pool) has no winning shot among "
                           << sweep.shots.size();
        EXPECT_GE(sunk, band.low - TOLERANCE) << piece.name << " is too hard for its pool";
        EXPECT_LE(sunk, band.high + TOLERANCE) << piece.name << " is too easy for its pool";
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, ShippedPieces, ::testing::ValuesIn(BANDS),
                         [](const ::testing::TestParamInfo<PoolBand>& info) {
                             return std::string(info.param.pool);
                         });

} // namespace
} // namespace rv::test

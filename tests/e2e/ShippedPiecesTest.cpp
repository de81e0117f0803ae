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

// The winning shares the pools are designed to, on the solver's default grid, and how far the
// coarse grid's shares may stray from the default grid's on the pool's pieces.
struct PoolBand {
    const char* pool;
    double low;
    double high;
    double tolerance;
};

void PrintTo(const PoolBand& band, std::ostream* os) {
    *os << band.pool;
}

// The coarse grid of the test against the default grid (100 angles x 20 pulls, 8 moments):
// its shares strayed by at most 3.7 points over the easy and medium pieces when this was set
// (Easy_Funnel, 20.7 % against 24.4 %), most pieces within 2; by at most 1.4 over the hard
// ones (Hard_DormantWall, 4.9 % against 3.5 %), whose band is narrower.
constexpr PoolBand BANDS[] = {
    {"easy", 0.15, 1.0, 0.04}, {"medium", 0.05, 0.15, 0.04}, {"hard", 0.01, 0.05, 0.02}};

constexpr SweepGrid COARSE{61, 10, 2};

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
        EXPECT_GE(sunk, band.low - band.tolerance) << piece.name << " is too hard for its pool";
        EXPECT_LE(sunk, band.high + band.tolerance) << piece.name << " is too easy for its pool";
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, ShippedPieces, ::testing::ValuesIn(BANDS),
                         [](const ::testing::TestParamInfo<PoolBand>& info) {
                             return std::string(info.param.pool);
                         });

} // namespace
} // namespace rv::test

// Every piece the game ships can be won: a coarse sweep of its shot space through the real
// game finds at least one shot that sinks.
#include "app/solve/ShotSweep.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::test {
namespace {

std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

TEST(ShippedPieces, EveryPoolPieceHasAWinningShotOnACoarseGrid) {
    std::vector<PoolPiece> pieces;
    {
        ShotSolver probe(GameScenePath());
        ASSERT_TRUE(probe.Loaded());
        pieces = probe.Pieces();
    }
    ASSERT_FALSE(pieces.empty());
    for (const PoolPiece& piece : pieces) {
        // One solver at a time: the game's class-wide events are shared by the process.
        ShotSolver solver(GameScenePath());
        std::string problem;
        ASSERT_TRUE(solver.SetPiece(piece.name, problem)) << piece.name << ": " << problem;
        SweepResult sweep;
        ASSERT_TRUE(ShotSweep::Run(solver, {37, 12, 2}, 0, sweep, problem))
            << piece.name << ": " << problem;
        EXPECT_GT(sweep.Shares()[size_t(ShotOutcome::Sunk)], 0)
            << piece.name << " (" << piece.pool << " pool) has no winning shot among "
            << sweep.shots.size();
    }
}

} // namespace
} // namespace rv::test

#pragma once
// Every shot of a grid over a piece's shot space: angles across the drag's range, pulls from
// the shortest that shoots to a full one, and on a piece with movers, moments across one
// period of theirs.
//
// The level is built and settled once; worker processes forked from it play the world on to
// each moment, and each shot runs in a forked copy of its worker, so every shot of a moment
// starts from the very same world and the shots use every core. Forked processes are also
// what keeps the game's class-wide events apart: each copy has its own.

#include "app/solve/ShotSolver.h"

#include <array>
#include <string>
#include <vector>

namespace rv {

struct SweepGrid {
    static constexpr int MAX_MOMENTS = 1000;
    int angles = 100;
    int pulls = 20;
    // Used on pieces with movers only.
    int moments = 8;
};

struct SweepResult {
    SweepGrid grid; // moments is 1 on a piece without movers
    ShotSpace space;
    // Index (moment * pulls + pull) * angles + angle.
    std::vector<ShotResult> shots;
    double wallSeconds = 0;
    int workers = 1;

    float AngleAt(int a) const;
    float PullAt(int p) const;
    float MomentAt(int m) const;
    const ShotResult& At(int moment, int pull, int angle) const;
    // The share of each outcome over the whole grid, by ShotOutcome.
    std::array<double, SHOT_OUTCOME_COUNT> Shares() const;
};

class ShotSweep {
public:
    // workers 0: one per core.
    static int DefaultWorkers();
    // False with the reason when a shot's process failed.
    static bool Run(ShotSolver& solver, const SweepGrid& grid, int workers, SweepResult& result,
                    std::string& problem);
};

} // namespace rv

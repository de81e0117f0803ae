#include "app/solve/PieceShot.h"

namespace rv {

PieceShot PieceShot::FromSweep(const SweepResult& sweep, const ForgivingShot& best,
                               long slideFrames) {
    PieceShot shot;
    shot.solved = true;
    shot.space = sweep.space;
    shot.period = sweep.space.period;
    shot.slideFrames = slideFrames;
    if (!best.found) {
        shot.problem = "no shot of the solver's grid wins it";
        return shot;
    }
    const SweepGrid& grid = sweep.grid;
    shot.found = true;
    shot.angle = sweep.AngleAt(best.angle);
    shot.pull = sweep.PullAt(best.pull);
    shot.moment = best.strikeMoment;
    float angleStep = grid.angles > 1
                          ? (sweep.space.maxAngle - sweep.space.minAngle) / float(grid.angles - 1)
                          : 0;
    float pullStep = grid.pulls > 1 ? (1 - sweep.space.minPull) / float(grid.pulls - 1) : 0;
    shot.angleTolerance = angleStep * float(best.angleRadius);
    shot.pullTolerance = pullStep * float(best.pullRadius);
    return shot;
}

PieceShot PieceShot::Solve(const std::string& scenePath, const std::string& piece,
                           const SweepGrid& grid, int workers) {
    PieceShot shot;
    ShotSolver solver(scenePath);
    if (!solver.Loaded()) {
        shot.problem = "the scene did not load";
        return shot;
    }
    if (!solver.SetPiece(piece, shot.problem)) {
        return shot;
    }
    SweepResult sweep;
    if (!ShotSweep::Run(solver, grid, workers, sweep, shot.problem)) {
        return shot;
    }
    return FromSweep(sweep, ForgivingShot::Find(sweep), solver.SlideFrames());
}

} // namespace rv

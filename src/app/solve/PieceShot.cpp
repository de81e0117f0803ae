/*
 * Turns a sweep and its most forgiving shot into the record the bot aims by, and estimates how
 * often an imprecise player would win with it. Solve runs the whole chain for one piece: load the
 * scene, choose the piece, sweep, pick the shot and convert. ChanceWithin later works from the win
 * grid that FromSweep copied, without the sweep.
 */
#include "app/solve/PieceShot.h"

#include <cmath>

namespace rv {

PieceShot PieceShot::FromSweep(const SweepResult& sweep, const ForgivingShot& best,
                               long slideFrames) {
    PieceShot shot;
    shot.solved = true;
    shot.space = sweep.space;
    shot.period = sweep.space.period;
    shot.slideFrames = slideFrames;
    // Solved but not found: the sweep ran, and the space, period and slide frames are already
    // filled in.
    if (!best.found) {
        shot.problem = "no shot of the solver's grid wins it";
        return shot;
    }
    const SweepGrid& grid = sweep.grid;
    shot.gridAngles = grid.angles;
    shot.gridPulls = grid.pulls;
    shot.wins.resize(size_t(grid.angles * grid.pulls));
    // Only the chosen moment's wins are kept, one row of angles per pull.
    for (int p = 0; p < grid.pulls; ++p) {
        for (int a = 0; a < grid.angles; ++a) {
            shot.wins[size_t(p * grid.angles + a)] =
                sweep.At(best.moment, p, a).outcome == ShotOutcome::Sunk ? 1 : 0;
        }
    }
    shot.angleIndex = best.angle;
    shot.pullIndex = best.pull;
    shot.found = true;
    shot.angle = sweep.AngleAt(best.angle);
    shot.pull = sweep.PullAt(best.pull);
    shot.moment = best.strikeMoment;
    float angleStep = grid.angles > 1
                          ? (sweep.space.maxAngle - sweep.space.minAngle) / float(grid.angles - 1)
                          : 0;
    // With 5 pulls from 0.2 to 1 a step is 0.8 / 4 = 0.2, so a radius of 2 cells gives a tolerance
    // of 0.4.
    float pullStep = grid.pulls > 1 ? (1 - sweep.space.minPull) / float(grid.pulls - 1) : 0;
    shot.angleTolerance = angleStep * float(best.angleRadius);
    shot.pullTolerance = pullStep * float(best.pullRadius);
    return shot;
}

namespace {

// The share of a normal error around cell `centre` that falls in each of `count` cells of one
// axis, the outer cells taking the tails beyond the range.
std::vector<double> CellMasses(int count, int centre, double sigmaInCells) {
    std::vector<double> masses(size_t(count), 0);
    if (count <= 0) {
        return masses;
    }
    if (sigmaInCells <= 0) {
        // Without spread the formula below would divide by zero.
        masses[size_t(centre)] = 1;
        return masses;
    }
    auto below = [&](double edge) {
        return 0.5 * std::erfc(-(edge - double(centre)) / (sigmaInCells * std::sqrt(2.0)));
    };
    for (int i = 0; i < count; ++i) {
        // Open ends make the masses add up to 1: three cells with centre 1 and sigma 1 get about
        // 0.31, 0.38 and 0.31.
        double lo = i == 0 ? 0 : below(double(i) - 0.5);
        double hi = i == count - 1 ? 1 : below(double(i) + 0.5);
        masses[size_t(i)] = hi - lo;
    }
    return masses;
}

} // namespace

double PieceShot::ChanceWithin(float spread) const {
    if (!found || wins.size() != size_t(gridAngles * gridPulls)) {
        return 0;
    }
    // Grid steps span the whole range over count - 1 cells.
    std::vector<double> angle =
        CellMasses(gridAngles, angleIndex, double(spread) * double(gridAngles - 1));
    std::vector<double> pull =
        CellMasses(gridPulls, pullIndex, double(spread) * double(gridPulls - 1));
    double chance = 0;
    for (int p = 0; p < gridPulls; ++p) {
        for (int a = 0; a < gridAngles; ++a) {
            if (wins[size_t(p * gridAngles + a)]) {
                // Angle and pull errors are taken as independent, so a cell's share is the product
                // of the two.
                chance += pull[size_t(p)] * angle[size_t(a)];
            }
        }
    }
    return chance;
}

PieceShot PieceShot::Solve(const std::string& scenePath, const std::string& piece,
                           const SweepGrid& grid, int workers) {
    // Each early return below carries its reason in problem.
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

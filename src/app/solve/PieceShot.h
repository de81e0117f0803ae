#pragma once
// The most forgiving winning shot of one piece, in the terms a player's drag needs: angle,
// pull and the moment of the strike, with how far each may stray. What the autoplay bot aims
// and what the shot book keeps.

#include "app/solve/ForgivingShot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

struct PieceShot {
    bool solved = false; // false: the solver could not set the piece up (see problem)
    bool found = false;  // a winning shot exists on the grid
    float angle = 0;     // degrees
    float pull = 0;      // drag strength coefficient, 0..1
    // Seconds from the piece's creation to the strike, within the movers' period.
    float moment = 0;
    float period = 0; // 0: no movers
    // Frames from the release to the strike.
    long slideFrames = 1;
    // How far the angle (degrees) and pull may stray from the centre and still win.
    float angleTolerance = 0;
    float pullTolerance = 0;
    ShotSpace space;
    std::string problem;
    // The grid's wins at the shot's moment, index pull * gridAngles + angle, and the grid
    // cell of the shot.
    int gridAngles = 0;
    int gridPulls = 0;
    std::vector<uint8_t> wins;
    int angleIndex = 0;
    int pullIndex = 0;

    // The chance that a shot aimed here wins when the angle and the pull each stray by a
    // normal error of `spread` times their range (clamped to it, as the drag is): the mass of
    // that error over the winning cells of the grid.
    double ChanceWithin(float spread) const;

    // From a finished sweep of the piece.
    static PieceShot FromSweep(const SweepResult& sweep, const ForgivingShot& best,
                               long slideFrames);
    // Sweeps the piece on a solver of its own.
    static PieceShot Solve(const std::string& scenePath, const std::string& piece,
                           const SweepGrid& grid, int workers);
};

} // namespace rv

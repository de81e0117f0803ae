#pragma once
// The most forgiving winning shot of a sweep: within the largest connected region of winning
// shots (at one moment), the shot at the centre of the widest all-winning box, with how far
// angle and pull may stray from it and still win.

#include "app/solve/ShotSweep.h"

namespace rv {

struct ForgivingShot {
    bool found = false;
    int moment = 0, pull = 0, angle = 0; // grid indices of the centre
    int pullRadius = 0, angleRadius = 0; // of the all-winning box, in grid steps
    int regionShots = 0;                 // winning shots in its region
    float strikeMoment = 0;              // seconds into the movers' period

    static ForgivingShot Find(const SweepResult& sweep);
};

} // namespace rv

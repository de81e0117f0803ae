#pragma once
// How an end-to-end test aims at a hole of the real scene: the angle toward the nearest hole
// of a piece and the shot strength that rolls the ball there.

#include "flow/Level.h"
#include "play/Ball.h"
#include "table/Hole.h"

#include <cmath>
#include <optional>

namespace rv::test {

// A ball rolling on the felt covers about this many world units per (unit/s)^2 of launch
// speed before it stops (measured); the extra keeps it rolling as it reaches the hole, so
// that it drops rather than stopping on the rim.
constexpr float ROLL_UNITS_PER_SPEED_SQUARED = 0.135f;
constexpr float ARRIVAL_SPEED_SQUARED = 2.0f;

struct HoleAim {
    float angle;       // degrees, 0 down the course, positive toward +x
    float coefficient; // the ball's shot strength, 0..1
};

inline std::optional<HoleAim> AimAtNearestHole(const Ball& ball, const Level& piece) {
    Vec3 from = ball.GetTransform().Position();
    std::optional<Vec3> target;
    float best = 0;
    for (const auto& hole : piece.holes) {
        if (!hole) {
            continue;
        }
        Vec3 at = hole->GetTransform().Position();
        if (!target || Vec3::Distance(from, at) < best) {
            best = Vec3::Distance(from, at);
            target = at;
        }
    }
    if (!target) {
        return std::nullopt;
    }
    float angle = std::atan2(target->x - from.x, target->z - from.z) * RAD_TO_DEG;
    float speed = std::sqrt(best / ROLL_UNITS_PER_SPEED_SQUARED + ARRIVAL_SPEED_SQUARED);
    return HoleAim{angle, (speed - ball.minForce) / (ball.maxForce - ball.minForce)};
}

} // namespace rv::test

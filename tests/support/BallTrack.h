#pragma once
// The ball's path, frame by frame, as `--probe` writes it: what the tests of how the table
// plays measure (cushion and bumper rebounds, spin, seams, pockets).

#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"

#include <cmath>
#include <functional>
#include <vector>

namespace rv::test {

struct BallSample {
    Vec3 position;
    Vec3 velocity;
    Vec3 spin; // radians per second
};

inline BallSample SampleOf(const Rigidbody& body) {
    return {body.Position(), body.Velocity(), body.AngularVelocity()};
}

inline float Flat(Vec3 v) {
    return std::hypot(v.x, v.z);
}

// Horizontal speed just before and just after the first time the ball turns back along `axis`
// (a unit vector, horizontal): the frames either side of a rebound.
struct Rebound {
    bool found = false;
    Vec3 before{}; // velocity on the last frame moving into the obstacle
    Vec3 after{};  // velocity on the first frame moving away
};

inline Rebound FindRebound(const std::vector<BallSample>& track, Vec3 into) {
    Rebound r;
    for (size_t i = 1; i < track.size(); ++i) {
        if (Vec3::Dot(track[i - 1].velocity, into) > 0 && Vec3::Dot(track[i].velocity, into) < 0) {
            r.found = true;
            r.before = track[i - 1].velocity;
            r.after = track[i].velocity;
            return r;
        }
    }
    return r;
}

} // namespace rv::test

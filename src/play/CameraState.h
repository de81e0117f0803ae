#pragma once
// What the camera is doing; the cue arms itself on the end of a glide.

namespace rv {

enum class CameraState {
    None = 0,        // no following
    PrepareShot = 1, // gliding to the ball's new start point
    ShotFollow = 2,  // after a shot: holding still until the ball has run far enough
    Follow = 3,      // riding along with the ball
};

} // namespace rv

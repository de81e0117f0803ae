#pragma once
// `--probe FILE`: the ball's path, one JSON line per frame on which a ball exists, for tests
// and for tuning how the table plays (docs/trace-format.md describes the lines).

#include "platform/math/Math.h"

#include <fstream>
#include <ostream>
#include <string>

namespace rv {

class Ball;
class Engine;

class BallProbe {
public:
    // The file is started empty.
    explicit BallProbe(const std::string& path);
    bool IsOpen() const { return out_.is_open(); }

    // Writes the line of the frame just run, if a ball exists.
    void AfterFrame(Engine& engine);

    // The ball in play: the level controller's, else the first ball of the scene.
    static Ball* FindBall(Engine& engine);
    // One line: {"frame":N,"position":[x,y,z],"velocity":[x,y,z],"spin":[x,y,z]}.
    static std::string Line(long frame, Vec3 position, Vec3 velocity, Vec3 spin);

private:
    std::ofstream out_;
};

} // namespace rv

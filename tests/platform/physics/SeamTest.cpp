// Where the ball rolls from one plate onto another: a border plate, a piece with a hole (its
// plate's inner joins) and a second piece laid end to end, all with open ends. It keeps its
// resting height across every seam: no hop.

#include "platform/physics/PhysicsKit.h"

#include <cmath>

namespace rv::test {
namespace {

struct Crossing {
    float speed;
    float x;     // the line rolled along, down the course
    float start; // z of the start: the border plate ends at 2, the first piece at 10
    float reach; // z that it must pass
};

class SeamTest : public PhysicsTest, public ::testing::WithParamInterface<Crossing> {
protected:
    void SetUp() override { Load("table/seams.json"); }
};

TEST_P(SeamTest, TheBallKeepsItsRestingHeightFromPlateToPlate) {
    const Crossing c = GetParam();
    Rigidbody& ball = Body("/Ball");
    ball.SetPosition({c.x, BALL_RADIUS, c.start});
    Frames(60);
    const float rest = ball.Position().y;
    ball.SetVelocity({0, 0, c.speed});
    // Rolling from the start, so that the felt's grip does not lift it either.
    ball.SetAngularVelocity({c.speed / BALL_RADIUS, 0, 0});
    float worst = 0, rise = 0;
    bool crossed = false;
    for (int f = 0; f < 600; ++f) {
        Frames(1);
        Vec3 p = ball.Position();
        if (p.z > 17.4f || ball.Velocity().z <= 0) {
            break;
        }
        crossed = crossed || p.z > c.reach;
        worst = std::max(worst, std::fabs(p.y - rest));
        rise = std::max(rise, ball.Velocity().y);
    }
    EXPECT_TRUE(crossed) << "passed z = " << c.reach;
    EXPECT_LE(worst, 0.002f) << "largest hop";
    EXPECT_LE(rise, 0.05f) << "upward speed";
    RecordProperty("largest_hop", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Speeds, SeamTest,
                         ::testing::Values(Crossing{2, 0, 1, 2.5f}, Crossing{6, 0, -1.5f, 2.5f},
                                           Crossing{6, -1.0f, 1, 5}, Crossing{6, 0, 8, 10.5f},
                                           Crossing{12, 0, -1.5f, 10.5f},
                                           Crossing{12, 0.7f, -1.5f, 10.5f}),
                         [](const auto& info) {
                             return "speed" + std::to_string(int(info.param.speed)) + "_x" +
                                    std::to_string(int(info.param.x * 10 + 20)) + "_from" +
                                    std::to_string(int(info.param.start * 10 + 20));
                         });

// Rolling into a hole: until its centre is over the hole the felt holds the ball, and from
// there it can only fall; nothing off the near rim lifts it, however fast it comes.
class NearRimTest : public PhysicsTest {
protected:
    void SetUp() override { Load("table/seams.json"); }
};

TEST_F(NearRimTest, NothingLiftsABallRollingIntoAHole) {
    constexpr Vec2 HOLE{1.3f, 6};
    for (float speed : {1.5f, 3.0f, 5.0f, 8.0f, 12.0f}) {
        Rigidbody& ball = Body("/Ball");
        ball.SetPosition({HOLE.x, BALL_RADIUS, 5});
        ball.SetVelocity({});
        ball.SetAngularVelocity({});
        Frames(60);
        const float rest = ball.Position().y;
        ball.SetVelocity({0, 0, speed});
        ball.SetAngularVelocity({speed / BALL_RADIUS, 0, 0});
        float rise = 0;
        bool over = false;
        for (int f = 0; f < 120; ++f) {
            Frames(1);
            Vec3 p = ball.Position();
            if (p.z >= HOLE.y || ball.Velocity().z <= 0) {
                break;
            }
            over = over || p.y < rest - 0.01f;
            rise = std::max({rise, p.y - rest, ball.Velocity().y});
        }
        EXPECT_TRUE(over || speed > 3) << "a slow ball drops at " << speed;
        EXPECT_LE(rise, 0.002f) << "lifted at " << speed;
    }
}

} // namespace
} // namespace rv::test

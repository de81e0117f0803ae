// How the ball rolls on the table plate: as on a box floor, down a hole it rolls over, to an
// exact standstill, and still from the first frame when it is put down.

#include "platform/physics/PhysicsKit.h"
#include "support/CaseName.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/TablePlate.h"

#include <cmath>
#include <cstring>

namespace rv::test {
namespace {

constexpr Vec2 HOLE{1.5f, 6};
constexpr float HOLE_RADIUS = 0.4f;
constexpr float LOOKS_STILL = 0.05f; // units per second: a creep nobody sees

class BallRollTest : public PhysicsTest {
protected:
    void SetUp() override { Load("physics/table.json"); }

    Rigidbody& Ball() { return Body("/Ball"); }
};

struct Roll {
    float speed;
    float degrees; // 0 is straight down the table; negative turns away from the hole
};

void PrintTo(const Roll& roll, std::ostream* os) {
    *os << "speed " << roll.speed << " at " << roll.degrees << " degrees";
}

class BallRollsFlat : public BallRollTest, public ::testing::WithParamInterface<Roll> {};

// Swaps the plate for a box floor of the same surface.
void UseBoxFloor(PhysicsScene& scene) {
    GameObject& table = scene.Get("/Table");
    TablePlate* plate = table.GetComponent<TablePlate>();
    plate->enabled = false;
    auto* floor = table.AddComponent<BoxCollider>();
    floor->center = {0, -0.1f, 20};
    floor->size = {6, 0.2f, 44};
    floor->material = plate->material;
}

Vec3 Direction(float degrees) {
    return {std::sin(degrees * DEG_TO_RAD), 0, std::cos(degrees * DEG_TO_RAD)};
}

// What a shot does over 2.5 seconds, frame by frame, until it nears a cushion.
struct Track {
    float worstHeight = 0; // largest distance from the resting height, outside the hole
    float worstRise = 0;   // largest upward speed
    float worstDrop = 0;   // largest loss of speed in one frame
    float distance = 0;    // from the start to where the ball is at the end
};

Track Shoot(PhysicsScene& scene, const Roll& roll) {
    Rigidbody& ball = scene.Body("/Ball");
    scene.Frames(2);
    const Vec3 start = ball.Position();
    Track track;
    float speed = roll.speed;
    ball.SetVelocity(Direction(roll.degrees) * roll.speed);
    for (int i = 0; i < 150; ++i) {
        scene.Frames(1);
        Vec3 p = ball.Position();
        Vec3 v = ball.Velocity();
        if (std::fabs(p.x) > 2.4f || p.z > 41) {
            break;
        }
        if (Vec2::Distance({p.x, p.z}, HOLE) > HOLE_RADIUS + BALL_RADIUS) {
            track.worstHeight = std::max(track.worstHeight, std::fabs(p.y - start.y));
        }
        track.worstRise = std::max(track.worstRise, v.y);
        track.worstDrop = std::max(track.worstDrop, speed - v.Length());
        speed = v.Length();
    }
    track.distance = Vec3::Distance(start, ball.Position());
    return track;
}

// The plate's inner triangle edges neither lift the ball nor brake it: it rolls as it does on
// a box floor of the same surface. (A snag on an edge lifts the ball by centimetres and costs
// it a unit per second at once.)
TEST_P(BallRollsFlat, AsOnABoxFloor) {
    const Roll roll = GetParam();
    Track plate = Shoot(scene, roll);
    PhysicsScene box;
    ASSERT_TRUE(box.Load("physics/table.json"));
    UseBoxFloor(box);
    Track floor = Shoot(box, roll);

    EXPECT_LT(plate.worstHeight, 0.001f);
    EXPECT_LT(plate.worstRise, 0.01f);
    EXPECT_LT(plate.worstDrop, floor.worstDrop + 0.01f);
    EXPECT_NEAR(plate.distance, floor.distance, 0.01f * floor.distance);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BallRollsFlat,
                         ::testing::Values(Roll{2, 0}, Roll{5, 0}, Roll{10, 0}, Roll{20, 0},
                                           Roll{2, -9}, Roll{5, -9}, Roll{10, -9}, Roll{20, -9}),
                         CaseName());

TEST_F(BallRollTest, DropsThroughAHoleItRollsOverSlowly) {
    Ball().SetPosition({HOLE.x, BALL_RADIUS, HOLE.y - 1});
    Frames(2);
    Ball().SetVelocity({0, 0, 1.5f});
    ASSERT_TRUE(RunUntil(4, [&] { return Ball().Position().y < -1; }));
    Vec3 p = Ball().Position();
    EXPECT_LT(Vec2::Distance({p.x, p.z}, HOLE), HOLE_RADIUS);
}

// Speed exactly 0 comes by itself, well within a second of the ball looking still.
TEST_F(BallRollTest, ComesToAnExactStandstillSoonAfterLookingStill) {
    for (float speed : {2.0f, 5.0f, 10.0f}) {
        Ball().SetPosition({0, BALL_RADIUS, 0});
        Ball().SetVelocity({0, 0, speed});
        float t = 0;
        float lookedStill = -1;
        float stopped = -1;
        while (t < 15 && stopped < 0) {
            Frames(1);
            t += FRAME_SECONDS;
            float v = Ball().Velocity().Length();
            if (lookedStill < 0 && v < LOOKS_STILL) {
                lookedStill = t;
            }
            if (Ball().Velocity() == Vec3{}) {
                stopped = t;
            }
        }
        ASSERT_GT(stopped, 0) << "speed " << speed;
        EXPECT_LE(stopped - lookedStill, 1.0f) << "speed " << speed;
        EXPECT_TRUE(Ball().IsSleeping());
        EXPECT_EQ(Ball().AngularVelocity(), Vec3{});
        // And stays so, without a crumb of drift.
        Vec3 at = Ball().Position();
        Frames(120);
        EXPECT_EQ(Ball().Velocity(), Vec3{});
        EXPECT_EQ(Ball().Position(), at);
    }
}

TEST_F(BallRollTest, PlacedBallRestsFromItsFirstFrameAndStaysAsleep) {
    const Vec3 start = Ball().Position();
    for (int frame = 0; frame < 180; ++frame) {
        Frames(1);
        ASSERT_EQ(Ball().Velocity(), Vec3{}) << "frame " << frame;
        ASSERT_EQ(Ball().Position(), start) << "frame " << frame;
        if (frame > 0) {
            ASSERT_TRUE(Ball().IsSleeping()) << "frame " << frame;
        }
    }
    // Put down on another start point the way the game does: move, then zero the speeds.
    Ball().SetVelocity({0, 0, 3});
    Frames(20);
    const Vec3 next{-1, BALL_RADIUS, 20};
    Get("/Ball").transform.SetPosition(next);
    Ball().SetVelocity({});
    Ball().SetAngularVelocity({});
    Ball().SetRotation({});
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        ASSERT_EQ(Ball().Velocity(), Vec3{}) << "frame " << frame;
        ASSERT_EQ(Ball().Position(), next) << "frame " << frame;
        ASSERT_TRUE(Ball().IsSleeping());
    }
}

TEST_F(BallRollTest, PlacedAHairAboveTheTableItRestsThere) {
    const Vec3 start{0, BALL_RADIUS + 0.003f, 10};
    Ball().SetPosition(start);
    Frames(30);
    EXPECT_TRUE(Ball().IsSleeping());
    EXPECT_EQ(Ball().Position(), start);
}

TEST_F(BallRollTest, PlacedInTheAirItFallsAndSettles) {
    Ball().SetPosition({0, 1, 10});
    Frames(3);
    EXPECT_FALSE(Ball().IsSleeping());
    EXPECT_LT(Ball().Position().y, 1);
    ASSERT_TRUE(RunUntil(10, [&] { return Ball().Velocity() == Vec3{}; }));
    EXPECT_NEAR(Ball().Position().y, BALL_RADIUS, 1e-3f);
}

TEST_F(BallRollTest, ASleepingBallFallsWhenThePlateUnderItGoes) {
    Frames(10);
    ASSERT_TRUE(Ball().IsSleeping());
    Get("/Table").SetActive(false);
    Frames(10);
    EXPECT_FALSE(Ball().IsSleeping());
    EXPECT_LT(Ball().Position().y, BALL_RADIUS - 0.05f);
}

// The world keeps each collider's placement while nothing above it moves: moving the table
// must still carry its cushions, which are its children, and the ball bounces off them there.
TEST_F(BallRollTest, CushionsGoWithTheTableWhenItMoves) {
    Frames(10);
    Get("/Table").transform.SetPosition({2, 0, 0});
    Frames(1);
    Ball().SetVelocity({6, 0, 0});
    float farthest = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        farthest = std::max(farthest, Ball().Position().x);
    }
    // The right cushion's inner face moved from x 3 to 5.
    EXPECT_GT(farthest, 4.5f);
    EXPECT_LT(farthest, 5 - BALL_RADIUS + 0.05f);
}

// A shot with bounces off the cushions, run twice: the same bits at every frame.
TEST_F(BallRollTest, TheSameShotTwiceEndsBitIdentical) {
    auto run = [](std::vector<Vec3>& path, Quat& finalRotation) {
        PhysicsScene run;
        ASSERT_TRUE(run.Load("physics/table.json"));
        Rigidbody& ball = run.Body("/Ball");
        run.Frames(1);
        ball.SetVelocity(Direction(-35) * 15);
        for (int i = 0; i < 600; ++i) {
            run.Frames(1);
            path.push_back(ball.Position());
        }
        finalRotation = ball.Rotation();
    };
    std::vector<Vec3> first, second;
    Quat firstRotation, secondRotation;
    run(first, firstRotation);
    run(second, secondRotation);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&firstRotation, &secondRotation, sizeof(Quat)), 0);
    // It did travel and bounce: the end is far from a straight line.
    EXPECT_GT(first.back().x, -2.5f);
    EXPECT_GT(Vec3::Distance(first.front(), first.back()), 5);
}

} // namespace
} // namespace rv::test

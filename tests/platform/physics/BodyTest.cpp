// What game code does to bodies: kinematic moves, constraints, forces, teleports, and time
// standing still.

#include "platform/physics/PhysicsKit.h"

namespace rv::test {
namespace {

constexpr float STEP = 0.02f;

class BodyTest : public PhysicsTest {
protected:
    void SetUp() override {
        Load("physics/bodies.json");
        Frames(2);
    }
    // Runs frames until the world has taken `count` more steps.
    void Steps(int count) {
        long target = engine.Physics().StepCount() + count;
        // Six frames make about five steps, so a frame may add none. The clock must be running:
        // with timeScale at 0 the count stands still and this loop would not end.
        while (engine.Physics().StepCount() < target) {
            Frames(1);
        }
    }
};

TEST_F(BodyTest, KinematicMovesPushTheBallAndAreNotPushedBack) {
    Rigidbody& paddle = Body("/Paddle");
    Rigidbody& ball = Body("/Ball");
    ASSERT_TRUE(ball.IsSleeping());
    Vec3 target = paddle.Position();
    for (int frame = 0; frame < 60; ++frame) {
        target.z += 3 * FRAME_SECONDS;
        paddle.MovePosition(target);
        Frames(1);
    }
    // The last move may have come in a frame that took no step, so one more step brings the paddle
    // to the final target before the exact comparison.
    Steps(1);
    // The paddle went exactly where it was sent, and its object with it.
    EXPECT_EQ(paddle.Position(), target);
    EXPECT_EQ(Get("/Paddle").transform.Position(), target);
    // The ball was woken and pushed ahead of it.
    EXPECT_FALSE(ball.IsSleeping());
    EXPECT_GT(ball.Velocity().z, 1);
    EXPECT_GT(ball.Position().z, target.z + 0.1f + BALL_RADIUS - 0.01f);
}

TEST_F(BodyTest, MoveRotationTurnsAKinematicBodyAtTheNextStep) {
    Rigidbody& paddle = Body("/Paddle");
    Quat turned = Quat::Euler(0, 90, 0);
    paddle.MoveRotation(turned);
    EXPECT_FALSE(Quat::Angle(paddle.Rotation(), turned) < 1);
    Steps(1);
    EXPECT_LT(Quat::Angle(paddle.Rotation(), turned), 0.01f);
    EXPECT_LT(Quat::Angle(Get("/Paddle").transform.Rotation(), turned), 0.01f);
}

TEST_F(BodyTest, FrozenAxesHoldAndClearingThemFreesTheBody) {
    Rigidbody& crate = Body("/Crate");
    const Vec3 start = crate.Position();
    Frames(60);
    EXPECT_EQ(crate.Position(), start);
    crate.ClearConstraints();
    Frames(5);
    EXPECT_LT(crate.Position().y, start.y);
    ASSERT_TRUE(RunUntil(3, [&] { return crate.Velocity() == Vec3{}; }));
    EXPECT_NEAR(crate.Position().y, 0.25f, 0.01f);

    // One frozen axis: the ball slides in x but keeps its height and does not spin about y.
    Rigidbody& ball = Body("/Ball");
    RigidbodyConstraints c;
    c.freezePosition[1] = true;
    c.freezeRotation[1] = true;
    ball.SetConstraints(c);
    ball.SetVelocity({1, 3, 0});
    ball.SetAngularVelocity({0, 5, 0});
    // No frame has run since SetVelocity, yet the 3 given for y is already gone: the frozen axis
    // does not wait for a step.
    EXPECT_EQ(ball.Velocity().y, 0);
    Frames(30);
    EXPECT_EQ(ball.Position().y, BALL_RADIUS);
    EXPECT_EQ(ball.AngularVelocity().y, 0);
    EXPECT_GT(ball.Position().x, 0.2f);
}

TEST_F(BodyTest, AKinematicBodyTurnedDynamicFallsAndOneTurnedKinematicStays) {
    Rigidbody& crate = Body("/Crate");
    // The frozen axes would hold the crate by themselves; with them cleared, only the kinematic
    // flag keeps it up.
    crate.ClearConstraints();
    crate.SetKinematic(true);
    const Vec3 start = crate.Position();
    Frames(60);
    EXPECT_EQ(crate.Position(), start);
    EXPECT_TRUE(crate.IsKinematic());
    crate.SetKinematic(false);
    Frames(20);
    EXPECT_LT(crate.Position().y, start.y - 0.2f);
}

// The lost ball turns kinematic and shrinks to nothing where it is.
TEST_F(BodyTest, AKinematicBallShrinkingToNothingStaysWhereItIs) {
    Rigidbody& ball = Body("/Ball");
    ball.SetVelocity({0, 0, 2});
    Frames(10);
    ball.SetKinematic(true);
    EXPECT_EQ(ball.Velocity(), Vec3{});
    const Vec3 at = ball.Position();
    Transform& t = Get("/Ball").transform;
    for (int i = 30; i >= 0; --i) {
        // Goes from full scale at 30 through one half at 15 to exactly zero at 0, so the last pass
        // runs a frame with a ball of no size.
        t.SetLocalScale(Vec3{1, 1, 1} * (float(i) / 30));
        Frames(1);
        ASSERT_EQ(ball.Position(), at);
        ASSERT_EQ(t.Position(), at);
    }
    Frames(10);
    EXPECT_EQ(ball.Position(), at);
}

TEST_F(BodyTest, AddForceIsForceOverMassIntegratedByTheNextStepOnly) {
    Rigidbody& floater = Body("/Floater"); // mass 2, no gravity, no drag
    floater.AddForce({2, 0, 0});
    floater.AddForce({2, 0, 0});
    EXPECT_EQ(floater.Velocity(), Vec3{});
    Steps(1);
    // Both forces add up before the step: 4 / 2 * 0.02 = 0.04. The same value three steps later
    // shows that the sum was applied once and not kept.
    EXPECT_FLOAT_EQ(floater.Velocity().x, 4.0f / 2 * STEP);
    Steps(3);
    EXPECT_FLOAT_EQ(floater.Velocity().x, 4.0f / 2 * STEP);
}

TEST_F(BodyTest, SettingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    Rigidbody& floater = Body("/Floater");
    floater.SetVelocity({0, 0, 1});
    Frames(10);
    Get("/Floater").transform.SetPosition({-2, 3, 8});
    EXPECT_EQ(floater.Position(), (Vec3{-2, 3, 8}));
    Steps(1);
    // One step at speed 1 adds 0.02 to the new z, giving 8.02.
    EXPECT_NEAR(floater.Position().z, 8 + STEP, 1e-5f);
    EXPECT_FLOAT_EQ(floater.Velocity().z, 1);
}

TEST_F(BodyTest, WithTimeStandingStillNothingMoves) {
    Rigidbody& floater = Body("/Floater");
    floater.SetVelocity({0, 0, 1});
    Frames(5);
    engine.clock.timeScale = 0;
    const Vec3 at = floater.Position();
    const long steps = engine.Physics().StepCount();
    // At normal speed these 30 frames would take about 25 steps.
    Frames(30);
    EXPECT_EQ(floater.Position(), at);
    EXPECT_EQ(engine.Physics().StepCount(), steps);
    engine.clock.timeScale = 1;
    Frames(5);
    EXPECT_GT(floater.Position().z, at.z);
}

} // namespace
} // namespace rv::test

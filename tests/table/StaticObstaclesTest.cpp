// Hazards, out-of-bounds volumes, cushions, bumpers and dormant obstacles, driven by a real
// ball rolling over the fixture scenes of tests/fixtures/obstacles.

#include "table/ObstacleScene.h"

#include "table/BorderChecker.h"
#include "table/BorderObject.h"
#include "table/BounceObstacle.h"
#include "table/DynamicAfterCollisionObstacle.h"
#include "table/NegativeObstacle.h"

#include <optional>
#include <vector>

namespace rv::test {
namespace {

// Puts the ball back on its start point and rolls it off again.
void Roll(ObstacleScene& s, Vec3 from, Vec3 velocity) {
    Rigidbody& ball = s.Body("/Ball");
    ball.SetPosition(from);
    ball.SetAngularVelocity({});
    ball.SetVelocity(velocity);
}

TEST(NegativeObstacleTest, TheBallTouchingTwiceLosesOnceAndOtherBodiesNever) {
    ObstacleScene s("hazard.json");
    NegativeObstacle& hazard = s.Get<NegativeObstacle>("/Hazard");
    RaiseCounter lost;
    hazard.OnLose.Subscribe(&lost, &RaiseCounter::Count);

    Rigidbody& crate = s.Body("/Crate");
    crate.SetVelocity({0, 0, 8});
    ASSERT_TRUE(s.RunUntil([&] { return crate.Position().z > 3.2f; }, 3)) << "crate never arrived";
    s.Run(0.5f);
    EXPECT_EQ(lost.count, 0);
    EXPECT_TRUE(hazard.IsActive());

    for (int touch = 1; touch <= 2; ++touch) {
        Roll(s, {0, 0.5f, 0}, {0, 0, 5});
        Rigidbody& ball = s.Body("/Ball");
        ASSERT_TRUE(s.RunUntil([&] { return ball.Position().z > 3.2f; }, 3)) << touch;
        s.Run(0.5f);
        EXPECT_EQ(lost.count, 1) << "after touch " << touch;
        EXPECT_FALSE(hazard.IsActive());
    }
}

TEST(NegativeObstacleTest, FiringWithNobodyListeningStillDisarms) {
    ObstacleScene s("hazard.json");
    NegativeObstacle& hazard = s.Get<NegativeObstacle>("/Hazard");
    Roll(s, {0, 0.5f, 0}, {0, 0, 5});
    ASSERT_TRUE(s.RunUntil([&] { return !hazard.IsActive(); }, 3));

    RaiseCounter lost;
    hazard.OnLose.Subscribe(&lost, &RaiseCounter::Count);
    Roll(s, {0, 0.5f, 0}, {0, 0, 5});
    s.Run(2);
    EXPECT_EQ(lost.count, 0);
}

TEST(BorderCheckerTest, EveryEntryOfTheBallRaisesAndOtherBodiesNone) {
    ObstacleScene s("out-of-bounds.json");
    RaiseCounter out;
    s.Get<BorderChecker>("/OutOfBounds").OnBallOutBorders.Subscribe(&out, &RaiseCounter::Count);

    Rigidbody& crate = s.Body("/Crate");
    crate.SetVelocity({0, 0, 8});
    ASSERT_TRUE(s.RunUntil([&] { return crate.Position().z > 5.5f; }, 3)) << "crate never crossed";
    EXPECT_EQ(out.count, 0);

    // Through the volume, then back through it: two entries, one raise each.
    Rigidbody& ball = s.Body("/Ball");
    ball.SetVelocity({0, 0, 5});
    ASSERT_TRUE(s.RunUntil([&] { return ball.Position().z > 5.5f; }, 3));
    EXPECT_EQ(out.count, 1);
    ball.SetVelocity({0, 0, -5});
    ASSERT_TRUE(s.RunUntil([&] { return ball.Position().z < 2.5f; }, 3));
    EXPECT_EQ(out.count, 2);
}

TEST(BorderObjectTest, EveryKnockTicksAndOnlyTheBallsLeavesAnEffectForThreeSeconds) {
    for (bool feedbackOn : {true, false}) {
        SCOPED_TRACE(feedbackOn ? "feedback on" : "feedback off");
        ObstacleScene s("cushion.json");
        Haptics& haptics = s.engine.haptics;
        Vibration& vibration = s.engine.vibration;
        haptics.SetEnabled(feedbackOn);
        vibration.SetEnabled(feedbackOn);
        const std::vector<HapticPulse> onePulse =
            feedbackOn ? std::vector{HapticPulse::Light} : std::vector<HapticPulse>{};
        const std::vector<int> oneVibration = feedbackOn ? std::vector{4} : std::vector<int>{};

        // Another body: the tick, no effect.
        Rigidbody& crate = s.Body("/Crate");
        crate.SetVelocity({0, 0, 8});
        ASSERT_TRUE(s.RunUntil([&] { return crate.Position().z > 3.0f; }, 3));
        s.Run(1);
        EXPECT_EQ(haptics.Requests(), onePulse);
        EXPECT_EQ(vibration.Requests(), oneVibration);
        EXPECT_EQ(s.GetScene().Find("/Spark"), nullptr);
        haptics.ClearRequests();
        vibration.ClearRequests();

        // The ball: the tick, and the effect where it hit, gone 3 s later.
        s.Body("/Ball").SetVelocity({0, 0, 5});
        ASSERT_TRUE(s.RunUntil([&] { return s.GetScene().Find("/Spark") != nullptr; }, 3));
        const float knock = s.Time();
        // Its spin would roll it back for a second, softer knock.
        s.Body("/Ball").Sleep();
        GameObject* spark = s.GetScene().Find("/Spark");
        EXPECT_EQ(spark->transform.Parent(), nullptr);
        const Vec3 p = spark->transform.Position();
        EXPECT_NEAR(p.x, 0, 0.01f);
        EXPECT_NEAR(p.y, 0.5f, 0.05f);
        EXPECT_NEAR(p.z, 3.75f, 0.05f);
        EXPECT_EQ(haptics.Requests(), onePulse);
        EXPECT_EQ(vibration.Requests(), oneVibration);
        s.Run(knock + 2.9f - s.Time());
        EXPECT_NE(s.GetScene().Find("/Spark"), nullptr);
        s.Run(knock + 3.1f - s.Time());
        EXPECT_EQ(s.GetScene().Find("/Spark"), nullptr);
    }
}

// The ball's velocity on the first frame after it came off the bumper; without a coefficient
// the bumper is a plain wall.
Vec3 VelocityOffBumper(std::optional<Vec3> coefficient) {
    ObstacleScene s("bumper.json");
    BounceObstacle& bumper = s.Get<BounceObstacle>("/Bumper");
    if (coefficient) {
        bumper.velocityCoefficient = *coefficient;
    } else {
        s.GetScene().Destroy(&bumper);
    }
    Rigidbody& ball = s.Body("/Ball");
    ball.SetVelocity({1, 0, 5});
    Vec3 v;
    EXPECT_TRUE(s.RunUntil(
        [&] {
            v = ball.Velocity();
            return v.z < 0;
        },
        3));
    return v;
}

TEST(BounceObstacleTest, RescalesTheVelocityTheBallLeavesWithPerAxis) {
    const Vec3 wall = VelocityOffBumper(std::nullopt);
    ASSERT_LT(wall.z, -1);
    ASSERT_GT(wall.x, 0.1f);
    EXPECT_EQ(VelocityOffBumper(Vec3{1, 1, 1}), wall);

    for (Vec3 k : {Vec3{1.5f, 1, 1.5f}, Vec3{1, 1, 0.5f}, Vec3{2, 1, 1}, Vec3{-1, 1, 1}}) {
        Vec3 v = VelocityOffBumper(k);
        SCOPED_TRACE(::testing::Message() << "coefficient " << k.x << " " << k.y << " " << k.z);
        EXPECT_NEAR(v.x, wall.x * k.x, 1e-4f);
        EXPECT_NEAR(v.y, wall.y * k.y, 1e-4f);
        EXPECT_NEAR(v.z, wall.z * k.z, 1e-4f);
    }
}

TEST(DynamicAfterCollisionObstacleTest, OnlyTheTriggerWakesItAndOnlyOnce) {
    ObstacleScene s("dormant.json");
    auto& dormant = s.Get<DynamicAfterCollisionObstacle>("/Dormant");
    Rigidbody& body = s.Body("/Dormant");
    Rigidbody& ball = s.Body("/Ball");
    const Vec3 authored{0, 0.7f, 4};
    EXPECT_TRUE(body.IsKinematic());

    // The ball knocks the solid side, well away from the trigger in front.
    Roll(s, {3, 0.5f, 4}, {-5, 0, 0});
    ASSERT_TRUE(s.RunUntil([&] { return ball.Velocity().x > 0; }, 3)) << "ball never hit";
    s.Run(0.5f);
    EXPECT_TRUE(body.IsKinematic());
    EXPECT_FALSE(dormant.IsTriggerCollision());
    EXPECT_EQ(body.Position(), authored);

    // Rolled through the trigger: it wakes, unconstrained, drops to the floor and is pushed.
    Roll(s, {0, 0.5f, 0}, {0, 0, 5});
    ASSERT_TRUE(s.RunUntil([&] { return dormant.IsTriggerCollision(); }, 3));
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_EQ(body.Constraints(), RigidbodyConstraints{});
    EXPECT_TRUE(s.RunUntil([&] { return body.Position().y < 0.61f; }, 0.5f)) << "never fell";
    EXPECT_LT(ball.Position().z, authored.z - 1.5f) << "fell only once the ball touched it";
    s.Run(1);
    EXPECT_GT(body.Position().z, authored.z + 0.1f);

    // A second entry changes nothing: frozen again by hand, it stays frozen.
    body.FreezeAll();
    Roll(s, {0, 0.5f, 0}, {0, 0, 5});
    // The trigger moved with the body: centred 2 units in front of it.
    const float trigger = body.Position().z - 2;
    ASSERT_TRUE(s.RunUntil([&] { return ball.Position().z > trigger; }, 3));
    s.Run(0.5f);
    EXPECT_EQ(body.Constraints(), RigidbodyConstraints::All());
    EXPECT_FALSE(body.IsKinematic());
}

} // namespace
} // namespace rv::test

/*
 * Rolls real balls on a loaded table scene and compares what they do with exact expectations:
 * velocity, position, trail, haptic requests and the events raised. The fixture owns the scene and
 * a counter subscribed to the ball's class-wide events, so counts add up over the balls a test
 * makes from the fixture's scene. A ball is copied, placed on the start point and then given one
 * frame, in which it reports its first stop and becomes ready for a shot. Without that frame a
 * shot has nothing to arm it. Tests then advance frames or seconds and read the state back.
 */
#include "support/GameScene.h"

#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"
#include "play/Ball.h"
#include "play/EffectHandler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rv::test {
namespace {

// Counts the ball's class-wide events for the life of a test.
struct BallEvents {
    BallEvents() {
        Ball::OnShot.Subscribe(this, &BallEvents::Ball_OnShot);
        Ball::OnBallStopped.Subscribe(this, &BallEvents::Ball_OnBallStopped);
    }
    // The events belong to the class and outlive this object, so the same object and method pairs
    // must be removed here or a later raise would call into a dead counter.
    ~BallEvents() {
        Ball::OnShot.Unsubscribe(this, &BallEvents::Ball_OnShot);
        Ball::OnBallStopped.Unsubscribe(this, &BallEvents::Ball_OnBallStopped);
    }
    // A copy would never have subscribed, yet its destructor would unsubscribe.
    BallEvents(const BallEvents&) = delete;
    BallEvents& operator=(const BallEvents&) = delete;
    void Ball_OnShot() { ++shots; }
    void Ball_OnBallStopped() { ++stops; }
    int shots = 0;
    int stops = 0;
};

class BallTest : public ::testing::Test {
protected:
    // A fresh ball on the start point, placed as the level controller does.
    Ball* NewBall(int stage = 1, int stages = 1) {
        // No frame runs in here, so the returned ball has not yet raised its stop; callers that
        // want to shoot must run one first. The result is null if the copy or its component is
        // missing.
        GameObject* object = game.Copy("Ball");
        Ball* ball = object ? object->GetComponent<Ball>() : nullptr;
        if (ball) {
            ball->SetStartPosition(Start(), stage, stages);
        }
        return ball;
    }
    Vec3 Start() { return game.Find("/Start")->transform.Position(); }
    GameObject* TrailObject(Ball* ball) {
        Transform& anchor = ball->trailAnchor->transform;
        // No trail and two trails both give null, so a leftover beside a new trail shows up as a
        // failure.
        return anchor.ChildCount() == 1 ? &anchor.Child(0)->Object() : nullptr;
    }
    // Frames until the ball is at rest, checking on each that "stopped" means speed exactly 0.
    int RollUntilStopped(Ball* ball, int maxFrames = 60 * 30) {
        return game.FramesUntil(
            [&] {
                bool still = ball->Body()->Velocity() == Vec3{};
                EXPECT_EQ(ball->IsStopped(), still) << "a creeping ball counts as moving";
                return ball->IsStopped();
            },
            maxFrames);
    }

    // Declared before the counter, so the counter unsubscribes before the scene is torn down.
    GameScene game{"table/ball.json"};
    BallEvents events;
};

TEST_F(BallTest, NewBallStopsBeforeAnyShotThenAShotRollsToOneExactStandstill) {
    Ball* ball = NewBall();
    ASSERT_NE(ball, nullptr);
    // Placing alone raises nothing; the stop comes from the frame that follows.
    EXPECT_EQ(events.stops, 0);
    game.Frames(1);
    EXPECT_EQ(events.stops, 1);
    EXPECT_TRUE(ball->isShotAvailable);
    // Resting on its start point it stays stopped: no second stop re-arms the cue.
    game.Frames(60);
    EXPECT_EQ(events.stops, 1);

    ball->Shot(0, 0.5f);
    EXPECT_EQ(events.shots, 1);
    // Strength runs from 1 at coefficient 0 to 8 at coefficient 1, so 0.5 gives 1 + 0.5 * 7 = 4.5,
    // and angle 0 points along +z.
    EXPECT_EQ(ball->Body()->Velocity(), (Vec3{0, 0, 4.5f}));
    // Had this been accepted, the velocity would turn to 8 along +x.
    ball->Shot(90, 1);
    EXPECT_EQ(events.shots, 1) << "a second shot while rolling is ignored";
    EXPECT_EQ(ball->Body()->Velocity(), (Vec3{0, 0, 4.5f}));

    int frames = RollUntilStopped(ball);
    ASSERT_GT(frames, 60) << "it rolled";
    EXPECT_EQ(events.stops, 2);
    EXPECT_GT(ball->GetTransform().Position().z, Start().z + 1);
    game.Frames(120);
    EXPECT_EQ(events.stops, 2);

    // Placing a resting ball again raises no new stop.
    ball->SetStartPosition(Start(), 2, 2);
    game.Frames(30);
    // A stop is raised on the change from moving to resting, and this ball was already at rest
    // when it was placed.
    EXPECT_EQ(events.stops, 2);
    EXPECT_EQ(ball->GetTransform().Position(), Start());
    EXPECT_TRUE(ball->isShotAvailable);
}

TEST_F(BallTest, OnlyAnExactStandstillCountsAsStopped) {
    Ball* ball = NewBall();
    game.Frames(1);
    ASSERT_TRUE(ball->IsStopped());
    // Speeds a creeping ball shows before the physics puts it to sleep.
    for (float speed : {1e-2f, 1e-4f, 1e-7f, 1e-18f}) {
        SCOPED_TRACE(speed);
        ball->Body()->SetVelocity({0, 0, speed});
        // Called directly, with no physics step between, so the ball judges precisely the speed
        // just set.
        ball->OnUpdate();
        EXPECT_FALSE(ball->IsStopped());
        ball->Body()->SetVelocity({});
        ball->OnUpdate();
        EXPECT_TRUE(ball->IsStopped());
    }
    // One stop from the first frame, then one for each of the four speeds.
    EXPECT_EQ(events.stops, 5);
}

TEST_F(BallTest, ShotReplacesTheVelocityByAngleAndClampedStrength) {
    struct Case {
        float angle;
        float coefficient;
        Vec3 velocity;
    };
    const float s30 = 0.5f, c30 = 0.8660254f;
    // Expected x is strength * sin(angle) and z is strength * cos(angle). For -30 at 0.5 that is
    // 4.5 * -0.5 = -2.25 and 4.5 * 0.866 = 3.897; -450 is the same direction as -90.
    const Case cases[] = {
        {0, 2, {0, 0, 8}},  // above 1: full strength
        {0, -1, {0, 0, 1}}, // below 0: the least
        {90, 1, {8, 0, 0}}, // along +x
        {-30, 0.5f, {-4.5f * s30, 0, 4.5f * c30}},
        {330, 0.5f, {-4.5f * s30, 0, 4.5f * c30}},
        {180, 0, {0, 0, -1}},
        {-450, 1, {-8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " coefficient " << c.coefficient);
        // A shot uses up the ball's availability, so each case needs a new one.
        Ball* ball = NewBall();
        game.Frames(1);
        ASSERT_TRUE(ball->isShotAvailable);
        // A push from elsewhere; the shot drops it, vertical part included.
        ball->Body()->SetVelocity({3, 2, -1});
        // No frame runs between the push and the shot, so the ball is still armed although it has
        // a velocity.
        ball->Shot(c.angle, c.coefficient);
        Vec3 v = ball->Body()->Velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-5);
        EXPECT_EQ(v.y, 0);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-5);
        EXPECT_FALSE(ball->isShotAvailable);
        game.GetScene().Destroy(&ball->Object());
    }
    EXPECT_EQ(events.shots, int(std::size(cases)));

    // -30 and 330 are the very same direction, not merely close.
    Ball* a = NewBall();
    game.Frames(1);
    a->Shot(-30, 0.7f);
    Vec3 va = a->Body()->Velocity();
    game.GetScene().Destroy(&a->Object());
    Ball* b = NewBall();
    game.Frames(1);
    b->Shot(330, 0.7f);
    // Compared without tolerance: sines of angles a full turn apart can round differently, so both
    // must be brought to one angle before the direction is computed.
    EXPECT_EQ(b->Body()->Velocity(), va);
}

TEST_F(BallTest, KnockingTaggedObjectsTicksTheHapticsOnlyWhileSwitchedOn) {
    struct Case {
        const char* tag;
        bool on;
        size_t ticks;
    };
    const Case cases[] = {
        {"Border", true, 1},  {"cue", true, 1},    {"triangle", true, 1}, {"redBall", true, 1},
        {"Border", false, 0}, {"border", true, 0}, {"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag '" << c.tag << "' switch " << c.on);
        // A scene per case starts with empty request lists, so one case's ticks cannot leak into
        // the next.
        GameScene scene("table/ball.json");
        Engine& engine = scene.GetEngine();
        engine.haptics.SetEnabled(c.on);
        engine.vibration.SetEnabled(c.on);
        // The match is case-sensitive: "Border" ticks, "border" does not.
        scene.Find("/BorderWall")->tag = c.tag;
        Ball* ball = scene.Copy("Ball")->GetComponent<Ball>();
        ball->SetStartPosition(scene.Find("/Start")->transform.Position(), 1, 1);
        scene.Frames(1);
        ball->Shot(0, 0.5f);
        float reach = 0;
        ASSERT_GT(scene.FramesUntil(
                      [&] {
                          // Keeps the furthest z of the whole roll, since the ball has rebounded
                          // by the time it stops.
                          reach = std::max(reach, ball->GetTransform().Position().z);
                          return ball->IsStopped();
                      },
                      60 * 30),
                  0);
        // It did reach the wall, and came back off it.
        EXPECT_GT(reach, 4.5f);
        EXPECT_LT(ball->GetTransform().Position().z, reach);
        // With 0 ticks this is an empty list; with 1 it also rules out a second tick for the same
        // roll.
        EXPECT_EQ(engine.haptics.Requests(), std::vector<HapticPulse>(c.ticks, HapticPulse::Light));
        EXPECT_EQ(engine.vibration.Requests(), std::vector<int>(c.ticks, 4));
    }
}

TEST_F(BallTest, FireTrailOnlyOnTheFinalStageOfALongLevel) {
    struct Case {
        int stage;
        int stages;
        const char* trail;
    };
    // Fire needs both the last stage and at least three stages: 2 of 2 is last but too short, 2 of
    // 3 is long enough but not last.
    const Case cases[] = {
        {1, 1, "NormalTrail"}, {2, 2, "NormalTrail"}, {2, 3, "NormalTrail"},
        {3, 3, "FireTrail"},   {5, 5, "FireTrail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " of " << c.stages);
        Ball* ball = NewBall();
        // A handle turns false once its object is destroyed, where a plain pointer would dangle.
        Handle<GameObject> first = TrailObject(ball);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->name, "NormalTrail");
        ball->SetStartPosition(Start(), c.stage, c.stages);
        GameObject* trail = TrailObject(ball);
        ASSERT_NE(trail, nullptr) << "one trail under the anchor";
        EXPECT_EQ(trail->name, c.trail);
        EXPECT_EQ(ball->CurrentTrail(), trail->GetComponent<EffectHandler>());
        // Kept trail: the handle is live and equals the current one, so both sides are true.
        // Replaced trail: the handle is empty and differs from it, so both are false.
        EXPECT_EQ(bool(first), trail == first.Get()) << "a replaced trail is destroyed";
        EXPECT_TRUE(trail->GetComponent<ParticleEmitter>()->IsEmitting());
        EXPECT_TRUE(trail->GetComponent<ParticleEmitter>()->loop);
        game.GetScene().Destroy(&ball->Object());
    }

    // Nothing switches a fire trail back.
    Ball* ball = NewBall(3, 3);
    ball->SetStartPosition(Start(), 1, 3);
    EXPECT_EQ(TrailObject(ball)->name, "FireTrail");
}

TEST_F(BallTest, PlacingTheBallClearsItsTrailWithoutStoppingIt) {
    Ball* ball = NewBall();
    game.Frames(1);
    ball->Shot(0, 0.3f);
    game.Frames(40);
    auto* ribbon = TrailObject(ball)->GetComponent<TrailRenderer>();
    auto* sparks = TrailObject(ball)->GetComponent<ParticleEmitter>();
    ASSERT_GT(ribbon->Points().size(), 2u);
    ASSERT_GT(sparks->ParticleCount(), 0u);

    // Moved while still rolling, as after a drop into a hole.
    int stops = events.stops;
    // Stage 2 of 3 keeps the normal trail, so the ribbon and sparks pointers taken above stay
    // valid.
    ball->SetStartPosition(Start() + Vec3{0, 0, -3}, 2, 3);
    EXPECT_TRUE(ribbon->Points().empty());
    EXPECT_EQ(sparks->ParticleCount(), 0u);
    EXPECT_TRUE(sparks->IsEmitting());
    EXPECT_EQ(ball->Body()->Velocity(), Vec3{});
    EXPECT_EQ(ball->Body()->AngularVelocity(), Vec3{});
    EXPECT_EQ(ball->GetTransform().Rotation(), Quat{});
    game.Frames(2);
    // The velocity is already zero, but the ball was last seen moving, so the next update finds
    // the change and reports it once.
    EXPECT_EQ(events.stops, stops + 1) << "a ball moved while rolling stops on its next frame";
    game.Frames(20);
    EXPECT_GT(sparks->ParticleCount(), 0u);
}

TEST_F(BallTest, DestroyBallFreezesAndShrinksAwayTrailIncluded) {
    Ball* ball = NewBall();
    game.Frames(1);
    ball->Shot(0, 0.5f);
    game.Frames(10);
    // Handles, because both objects are expected to vanish while the test still asks about them.
    Handle<GameObject> object = &ball->Object();
    Handle<GameObject> trail = TrailObject(ball);
    Vec3 where = ball->GetTransform().Position();

    ball->DestroyBall();
    EXPECT_TRUE(ball->Body()->IsKinematic());
    game.Seconds(0.25f);
    ASSERT_TRUE(object);
    // A quarter second in, the shrink must be under way but unfinished; by 0.55 seconds the object
    // must be gone.
    float half = object->transform.LocalScale().x;
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1);
    EXPECT_EQ(object->transform.Position(), where) << "physics no longer moves it";
    game.Seconds(0.3f);
    EXPECT_FALSE(object);
    EXPECT_FALSE(trail);

    // Destroyed outright while shrinking: its tween goes with it.
    Ball* other = NewBall();
    other->DestroyBall();
    game.Frames(3);
    game.GetScene().Destroy(&other->Object());
    // A tween left running would go on scaling an object that no longer exists.
    EXPECT_EQ(game.GetEngine().tweens.ActiveCount(), 0u);
    // Runs well past the shrink's length, so anything still scheduled for the destroyed ball would
    // get its chance to fire.
    game.Seconds(1);
}

} // namespace
} // namespace rv::test

// Circling and shuttling obstacles: their paths and timings, and how they meet the ball.

#include "table/ObstacleScene.h"

#include "table/CircularMovement.h"
#include "table/MovingObstacle.h"

#include <ostream>
#include <vector>

namespace rv::test {
namespace {

// A kinematic move lands at the next physics step and reads a tween value of the frame
// before, so what the body shows lags the motion by up to three frames.
constexpr float LAG_SECONDS = 3 * FRAME_SECONDS;

float AngleDifference(float a, float b) {
    return std::fabs(WrapDegrees(a - b));
}

// Degrees of the body's position round the centre, from +x towards +z.
float AngleOnCircle(Vec3 p, Vec3 c) {
    return std::atan2(p.z - c.z, p.x - c.x) * RAD_TO_DEG;
}

float RadiusOnCircle(Vec3 p, Vec3 c) {
    return Vec2{p.x - c.x, p.z - c.z}.Length();
}

float Yaw(const Rigidbody& body) {
    return body.Rotation().EulerAngles().y;
}

// The fixture templates keep their moving body on a child named "Body".
Rigidbody& BodyOf(GameObject& root) {
    Transform* child = root.transform.Find("Body");
    Rigidbody* body = child ? child->Object().GetComponent<Rigidbody>() : nullptr;
    EXPECT_NE(body, nullptr) << root.name;
    return *body;
}

template <class T> T& OnBody(GameObject& root) {
    return *BodyOf(root).Object().GetComponent<T>();
}

struct CircleCase {
    const char* name;
    float startAngle; // degrees
};

void PrintTo(const CircleCase& c, std::ostream* os) {
    *os << c.name;
}

class CircularPathTest : public ::testing::TestWithParam<CircleCase> {};

// Radius 3, one revolution in 4 s, linear: 90 degrees a second from the start angle, at the
// authored height, the factor's jump from 1 to 0 at 4 s included.
TEST_P(CircularPathTest, KeepsTheRadiusAndTurnsUniformly) {
    ObstacleScene s("circling.json");
    GameObject& root = s.Spawn(GetParam().name);
    Rigidbody& body = BodyOf(root);
    const Vec3 c{};
    for (float t : {0.1f, 1.0f, 2.0f, 3.5f, 4.05f, 5.0f}) {
        s.Run(t - s.Time());
        SCOPED_TRACE(::testing::Message() << "t = " << t);
        Vec3 p = body.Position();
        EXPECT_NEAR(RadiusOnCircle(p, c), 3, 1e-3f);
        EXPECT_FLOAT_EQ(p.y, 0.5f);
        float expected = GetParam().startAngle + 90 * t;
        EXPECT_LT(AngleDifference(AngleOnCircle(p, c), expected), 90 * LAG_SECONDS + 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(StartAngles, CircularPathTest,
                         ::testing::Values(
                             // Authored 2 units out on +z: the angle is kept, not the distance.
                             CircleCase{"Circle", 90},
                             // Without the begin position: the +x side.
                             CircleCase{"CircleFromZero", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CircularMovementTest, DynamicRadiusSwingsInAndOutOnItsOwnClock) {
    ObstacleScene s("circling.json");
    GameObject& root = s.Spawn("Swing");
    Rigidbody& body = BodyOf(root);
    CircularMovement& circle = OnBody<CircularMovement>(root);
    // 1 -> 2 in 3 s, back in the next 3 s; the revolution takes 10 s meanwhile.
    for (auto [t, radius] : std::vector<std::pair<float, float>>{
             {1.5f, 1.5f}, {3, 2}, {4.5f, 1.5f}, {6, 1}, {7.5f, 1.5f}, {9, 2}}) {
        s.Run(t - s.Time());
        SCOPED_TRACE(::testing::Message() << "t = " << t);
        EXPECT_NEAR(circle.CurrentRadius(), radius, 0.5f * FRAME_SECONDS);
        EXPECT_NEAR(RadiusOnCircle(body.Position(), {}), radius, LAG_SECONDS / 3 + 1e-3f);
        EXPECT_LT(AngleDifference(AngleOnCircle(body.Position(), {}), 36 * t),
                  36 * LAG_SECONDS + 0.5f);
    }
}

TEST(CircularMovementTest, TurningBodyKeepsTheSameSideToTheCentre) {
    ObstacleScene s("circling.json");
    GameObject& root = s.Spawn("Turning");
    Rigidbody& body = BodyOf(root);
    s.Run(0.1f);
    const float startYaw = Yaw(body);
    // The authored yaw of 30 is replaced from the first step: yaw is minus the circle angle.
    EXPECT_LT(AngleDifference(startYaw, -AngleOnCircle(body.Position(), {})), 0.01f);
    s.Run(1);
    EXPECT_LT(AngleDifference(Yaw(body), startYaw - 90), 0.5f);
    EXPECT_LT(AngleDifference(Yaw(body), -AngleOnCircle(body.Position(), {})), 0.01f);
}

TEST(CircularMovementTest, TheBallTouchingItStopsItForGoodAndIsPushed) {
    ObstacleScene s("circling.json");
    GameObject& root = s.Spawn("Circle");
    Rigidbody& body = BodyOf(root);
    CircularMovement& circle = OnBody<CircularMovement>(root);
    // On the path, an eighth of a turn ahead of the body.
    const Vec3 ballStart{3 * std::cos(135 * DEG_TO_RAD), 0.5f, 3 * std::sin(135 * DEG_TO_RAD)};
    Rigidbody& ball = s.Body("/Ball");
    ball.SetPosition(ballStart);
    ASSERT_TRUE(s.RunUntil([&] { return !circle.CanMove(); }, 2)) << "never touched the ball";
    EXPECT_LT(s.Time(), 0.55f);
    s.Frames(3);
    const Vec3 stoppedAt = body.Position();
    s.Run(1);
    EXPECT_EQ(body.Position(), stoppedAt);
    EXPECT_TRUE(body.IsKinematic());
    EXPECT_FALSE(circle.CanMove());
    EXPECT_GT(Vec3::Distance(ball.Position(), ballStart), 0.1f) << "the ball was not pushed";
}

TEST(CircularMovementTest, ReleasedThroughItsTriggerItFallsWhileStillCircling) {
    ObstacleScene s("circling.json");
    GameObject& root = s.Spawn("Release");
    Rigidbody& body = BodyOf(root);
    CircularMovement& circle = OnBody<CircularMovement>(root);
    // Under the path, where only the tall trigger reaches down to it.
    s.Body("/Ball").SetPosition(
        {3 * std::cos(135 * DEG_TO_RAD), 0.5f, 3 * std::sin(135 * DEG_TO_RAD)});
    s.Run(0.1f);
    EXPECT_TRUE(body.IsKinematic());
    ASSERT_TRUE(s.RunUntil([&] { return !body.IsKinematic(); }, 2)) << "never released";
    EXPECT_EQ(body.Constraints(), RigidbodyConstraints{});
    const float releasedAngle = AngleOnCircle(body.Position(), {});
    s.Run(0.25f);
    EXPECT_TRUE(circle.CanMove());
    EXPECT_LT(body.Position().y, 2.3f);
    // Placed on the circle before each step, it then drifts with its own velocity for one.
    EXPECT_NEAR(RadiusOnCircle(body.Position(), {}), 3, 0.1f);
    EXPECT_GT(AngleOnCircle(body.Position(), {}), releasedAngle + 15);
}

struct ShuttleSample {
    float t; // seconds since the copy was made
    float x; // where the body is along the track from the from pose (0) to the to pose (4)
};

struct ShuttleCase {
    const char* name;
    std::vector<ShuttleSample> samples;
};

void PrintTo(const ShuttleCase& c, std::ostream* os) {
    *os << c.name;
}

class ShuttleTimelineTest : public ::testing::TestWithParam<ShuttleCase> {};

// Samples in the middle of each leg and each pause; yaw turns 0 -> 90 with the position.
TEST_P(ShuttleTimelineTest, LegsAndPausesFollowTheAuthoredTimings) {
    ObstacleScene s("shuttling.json");
    Rigidbody& body = BodyOf(s.Spawn(GetParam().name));
    for (const ShuttleSample& sample : GetParam().samples) {
        s.Run(sample.t - s.Time());
        SCOPED_TRACE(::testing::Message() << "t = " << sample.t);
        Vec3 p = body.Position();
        EXPECT_NEAR(p.x, sample.x, 4 * LAG_SECONDS);
        EXPECT_NEAR(p.z, 0, 1e-4f);
        EXPECT_LT(AngleDifference(Yaw(body), 22.5f * p.x), 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timings, ShuttleTimelineTest,
    ::testing::Values(
        // From pose at creation; 1 s to `to`, 0.25 s pause, 2 s back, 0.5 s pause, again.
        ShuttleCase{"Shuttle",
                    {{0.05f, 0},
                     {0.5f, 2},
                     {1.125f, 4},
                     {2.25f, 2},
                     {3.5f, 0},
                     {4.25f, 2},
                     {4.875f, 4},
                     {6, 2},
                     {7.5f, 0}}},
        // The from fields are ignored: every leg 1 s, every pause 0.5 s.
        ShuttleCase{"ShuttleSameLegs",
                    {{0.5f, 2}, {1.25f, 4}, {2, 2}, {2.75f, 0}, {3.5f, 2}, {4.25f, 4}, {5, 2}}},
        // Starts at `to`, leaves for `from` at once, then pauses the to-delay.
        ShuttleCase{"ShuttleBack",
                    {{0.05f, 4}, {1, 2}, {2.25f, 0}, {3, 2}, {3.625f, 4}, {4.75f, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MovingObstacleTest, MovingAPoseMarkerLaterDoesNotBendThePath) {
    ObstacleScene s("shuttling.json");
    GameObject& root = s.Spawn("Shuttle");
    Rigidbody& body = BodyOf(root);
    s.Run(2);
    root.transform.Find("To")->SetPosition({10, 0.5f, 5});
    root.transform.Find("From")->SetPosition({-5, 0.5f, -5});
    for (ShuttleSample sample : {ShuttleSample{3.5f, 0}, {4.25f, 2}, {4.875f, 4}, {6, 2}}) {
        s.Run(sample.t - s.Time());
        EXPECT_NEAR(body.Position().x, sample.x, 4 * LAG_SECONDS) << "t = " << sample.t;
        EXPECT_NEAR(body.Position().z, 0, 1e-4f) << "t = " << sample.t;
    }
}

TEST(MovingObstacleTest, PushesTheBallOutOfItsWayAndKeepsItsTimetable) {
    ObstacleScene s("shuttling.json");
    Rigidbody& body = BodyOf(s.Spawn("Shuttle"));
    Rigidbody& ball = s.Body("/Ball");
    const Vec3 ballStart{2, 0.5f, 0};
    ball.SetPosition(ballStart);
    s.Run(1.125f);
    EXPECT_NEAR(body.Position().x, 4, 4 * LAG_SECONDS);
    EXPECT_GT(Vec3::Distance(ball.Position(), ballStart), 0.5f) << "the ball was not pushed";
}

// Their tweens drive values of the component itself, so none may outlive it.
TEST(MovingObstaclesTest, DestroyedTheyLeaveNoTweenBehind) {
    for (auto [fixture, name] :
         {std::pair{"shuttling.json", "Shuttle"}, {"circling.json", "Swing"}}) {
        ObstacleScene s(fixture);
        GameObject& root = s.Spawn(name);
        s.Run(1.5f);
        ASSERT_GT(s.engine.tweens.ActiveCount(), 0u) << name;
        s.GetScene().Destroy(&root);
        EXPECT_EQ(s.engine.tweens.ActiveCount(), 0u) << name;
        s.Run(0.5f);
    }
}

} // namespace
} // namespace rv::test

namespace rv::test {
namespace {

struct PeriodCase {
    const char* name;
    float period; // seconds: both legs and both pauses
};

void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << c.name;
}

class ShuttlePeriodTest : public ::testing::TestWithParam<PeriodCase> {};

// A shot's moment is read within this period, so the motion must come round exactly: after
// its first period the body stands where it stood one period before. (The loop starts a
// frame after the first leg ends, so the first period is a frame ahead of the rest.)
TEST_P(ShuttlePeriodTest, TheShuttleRepeatsAfterItsPeriod) {
    ObstacleScene s("shuttling.json");
    GameObject& root = s.Spawn(GetParam().name);
    std::vector<float> periods;
    root.GetComponent<MovingObstacle>()->AddPeriods(periods);
    ASSERT_EQ(periods.size(), 1u);
    const float period = periods[0];
    EXPECT_NEAR(period, GetParam().period, 1e-5f);
    Rigidbody& body = BodyOf(root);
    std::vector<Vec3> second;
    for (float t = 0.1f; t < period; t += 0.3f) {
        s.Run(period + t - s.Time());
        second.push_back(body.Position());
    }
    for (int n = 2; n <= 3; ++n) {
        size_t k = 0;
        for (float t = 0.1f; t < period; t += 0.3f, ++k) {
            s.Run(float(n) * period + t - s.Time());
            EXPECT_NEAR(Vec3::Distance(body.Position(), second[k]), 0, 1e-3f)
                << "period " << n << ", t = " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Legs, ShuttlePeriodTest,
                         ::testing::Values(PeriodCase{"Shuttle", 3.75f},
                                           PeriodCase{"ShuttleSameLegs", 3},
                                           PeriodCase{"ShuttleBack", 3.75f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CircularMovementTest, AnnouncesItsRevolutionAndItsRadiusSwing) {
    ObstacleScene s("circling.json");
    std::vector<float> periods;
    OnBody<CircularMovement>(s.Spawn("Swing")).AddPeriods(periods);
    // 10 s a revolution, 3 s a half-swing of the radius.
    EXPECT_EQ(periods, (std::vector<float>{10, 6}));
}

} // namespace
} // namespace rv::test

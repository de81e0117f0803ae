// The cue's gate and its stick: arming on a resting ball behind a settled camera, the idle
// swing, aiming, the too-short release, the strike and its cancellation. The ball is a bare
// Ball without a body, so the test decides when it stops.
#include "support/CaseName.h"
#include "support/GameScene.h"

#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/render/MeshRenderer.h"
#include "play/Aim.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/CameraFollower.h"
#include "play/Cue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rv::test {
namespace {

// cue.json
constexpr float BALL_OFFSET = 0.4f;
constexpr float Z_ANIMATION_OFFSET = 0.5f;
constexpr float MAX_OFFSET = 1.5f;
constexpr float SHOT_OFFSET = 0.2f;
constexpr float CUE_Y_OFFSET = 0.1f;
constexpr float AIM_BALL_OFFSET = 0.3f;
constexpr Vec3 BALL_AT{1, 0.2f, 5};

struct Counter {
    int shots = 0;
    int gameStarts = 0;
    Counter() {
        Ball::OnShot.Subscribe(this, &Counter::Shot);
        Cue::OnGameStart.Subscribe(this, &Counter::GameStart);
    }
    ~Counter() {
        Ball::OnShot.Unsubscribe(this, &Counter::Shot);
        Cue::OnGameStart.Unsubscribe(this, &Counter::GameStart);
    }
    void Shot() { ++shots; }
    void GameStart() { ++gameStarts; }
};

Vec3 Direction(float degrees) {
    return {std::sin(degrees * DEG_TO_RAD), 0, std::cos(degrees * DEG_TO_RAD)};
}

class CueRig : public ::testing::Test {
protected:
    CueRig() : game("play/cue.json") {
        GameObject* ballObject = game.GetScene().CreateObject("Ball");
        ballObject->transform.SetPosition(BALL_AT);
        ball = ballObject->AddComponent<Ball>();
        cue = game.Copy("Cue")->GetComponent<Cue>();
        cue->SetBall(ball);
        stick = cue->cueStick.Get();
        aim = cue->aim.Get();
        // The ball's first activation clears its shot flag; the tests set it after that.
        game.Frames(1);
    }
    static void Camera(CameraState last, CameraState current) {
        CameraFollower::OnCameraStateChanged.Raise(last, current);
    }
    // What a level start does: the camera takes up the new ball, the level starts, the ball
    // reports its first stop.
    void StartLevel() {
        Camera(CameraState::None, CameraState::PrepareShot);
        Camera(CameraState::PrepareShot, CameraState::Follow);
        LevelManager::OnLevelStarted.Raise({}, 1);
        Ball::OnBallStopped.Raise();
    }
    // Distance of the stick's node behind the ball along the shot line of `angle`.
    float StickBehind(float angle) const {
        return Vec3::Dot(BALL_AT - stick->transform.Position(), Direction(angle));
    }
    float StickYaw() const { return stick->transform.EulerAngles().y; }

    GameScene game;
    Counter counter;
    Ball* ball = nullptr;
    Cue* cue = nullptr;
    GameObject* stick = nullptr;
    Aim* aim = nullptr;
};

TEST_F(CueRig, ArmsWhenTheBallRestsBehindASettledCameraAndIdles) {
    EXPECT_FALSE(stick->ActiveSelf());
    EXPECT_EQ(aim->ShownCount(), 0);
    Camera(CameraState::None, CameraState::PrepareShot);
    Camera(CameraState::PrepareShot, CameraState::Follow);
    LevelManager::OnLevelStarted.Raise({}, 1);
    EXPECT_FALSE(cue->IsAimingAvailable()) << "the ball has not stopped yet";
    EXPECT_FALSE(stick->ActiveSelf());

    Ball::OnBallStopped.Raise();
    EXPECT_TRUE(cue->IsAimingAvailable());
    EXPECT_TRUE(stick->ActiveSelf());
    EXPECT_NEAR(StickBehind(0), BALL_OFFSET, 1e-5f);
    EXPECT_NEAR(stick->transform.Position().x, BALL_AT.x, 1e-5f);
    EXPECT_NEAR(stick->transform.Position().y, BALL_AT.y + CUE_Y_OFFSET, 1e-5f);
    EXPECT_NEAR(StickYaw(), 0, 1e-3f);

    // The swing runs between ballOffset and ballOffset + zAnimationOffset without end.
    float lo = 100, hi = -100;
    for (int i = 0; i < 240; ++i) {
        game.Frames(1);
        lo = std::min(lo, StickBehind(0));
        hi = std::max(hi, StickBehind(0));
    }
    EXPECT_NEAR(lo, BALL_OFFSET, 0.02f);
    EXPECT_NEAR(hi, BALL_OFFSET + Z_ANIMATION_OFFSET, 0.02f);
}

TEST_F(CueRig, AimingSwingsTheStickDrawsItBackAndLaysTheGuide) {
    StartLevel();
    BallControll::OnAimingUpdate.Raise(-30, 1, true);
    EXPECT_EQ(counter.gameStarts, 1);
    EXPECT_FLOAT_EQ(cue->LastCueAngle(), 330);
    EXPECT_NEAR(StickBehind(330), BALL_OFFSET + MAX_OFFSET, 1e-4f);
    EXPECT_NEAR(StickYaw(), 330, 1e-2f);
    // The guide's origin is in front of the ball, its forward axis pointing back at it.
    Vec3 origin = aim->GetTransform().Position();
    Vec3 expected = BALL_AT + Direction(330) * AIM_BALL_OFFSET;
    EXPECT_NEAR(Vec3::Distance(origin, expected), 0, 1e-4f);
    EXPECT_NEAR(Vec3::Dot(aim->GetTransform().Forward(), Direction(330)), -1, 1e-4f);
    EXPECT_EQ(aim->ShownCount(), 10);

    // The idle swing is stopped: frames leave the stick where the drag put it.
    Vec3 held = stick->transform.Position();
    game.Frames(30);
    EXPECT_NEAR(Vec3::Distance(stick->transform.Position(), held), 0, 1e-6f);

    // No strength: no draw-back, the shortest guide.
    BallControll::OnAimingUpdate.Raise(10, 0, true);
    EXPECT_NEAR(StickBehind(10), BALL_OFFSET, 1e-4f);
    EXPECT_EQ(aim->ShownCount(), 3);
    EXPECT_EQ(counter.gameStarts, 2);
    // Too short to shoot: the guide goes, the stick stays shown.
    BallControll::OnAimingUpdate.Raise(10, 0.5f, false);
    EXPECT_EQ(aim->ShownCount(), 0);
    EXPECT_TRUE(stick->ActiveSelf());
}

TEST_F(CueRig, TooShortReleaseResumesTheIdleSwingAtTheLastAngle) {
    StartLevel();
    BallControll::OnAimingUpdate.Raise(40, 0.6f, true);
    BallControll::OnAimingEnded.Raise(40, 0.01f, false);
    EXPECT_TRUE(cue->IsAimingAvailable());
    EXPECT_EQ(aim->ShownCount(), 0);
    EXPECT_NEAR(StickBehind(40), BALL_OFFSET, 1e-4f);
    game.Seconds(0.5f);
    EXPECT_NEAR(StickBehind(40), BALL_OFFSET + Z_ANIMATION_OFFSET * 0.5f, 0.02f);
    EXPECT_NEAR(StickYaw(), 40, 1e-2f);
    EXPECT_EQ(counter.shots, 0);

    // A resting ball that is pushed and stops again, while armed, brings the idle back to 0.
    Ball::OnBallStopped.Raise();
    EXPECT_NEAR(StickBehind(0), BALL_OFFSET, 1e-4f);
    EXPECT_NEAR(StickYaw(), 0, 1e-2f);
}

TEST_F(CueRig, ReleaseSlidesTheStickAndStrikesOnce) {
    StartLevel();
    Engine& engine = game.GetEngine();
    engine.haptics.SetEnabled(true);
    engine.vibration.SetEnabled(true);
    ball->isShotAvailable = true;
    BallControll::OnAimingUpdate.Raise(20, 0.8f, true);
    BallControll::OnAimingEnded.Raise(20, 0.8f, true);
    EXPECT_FALSE(cue->IsAimingAvailable());
    EXPECT_EQ(aim->ShownCount(), 0);
    // A second release, and further drags, while the slide runs are ignored.
    BallControll::OnAimingEnded.Raise(-60, 1, true);
    BallControll::OnAimingUpdate.Raise(-60, 1, true);
    EXPECT_EQ(counter.gameStarts, 1);

    // The ball settling while the stick slides does not re-arm the cue.
    Ball::OnBallStopped.Raise();
    EXPECT_FALSE(cue->IsAimingAvailable());
    game.Seconds(0.2f); // of 0.25
    EXPECT_EQ(counter.shots, 0);
    EXPECT_LT(StickBehind(20), BALL_OFFSET + MAX_OFFSET * 0.8f);
    game.Seconds(0.1f);
    EXPECT_EQ(counter.shots, 1);
    EXPECT_FALSE(ball->isShotAvailable);
    EXPECT_NEAR(StickBehind(20), SHOT_OFFSET, 1e-4f);
    EXPECT_FALSE(stick->ActiveSelf()) << "hidden by the shot";
    EXPECT_EQ(engine.haptics.Requests(), std::vector<HapticPulse>{HapticPulse::Heavy});
    EXPECT_EQ(engine.vibration.Requests(), std::vector<int>{10});

    // The camera holds, then chases; the ball stopping after the shot does not re-arm.
    Camera(CameraState::Follow, CameraState::ShotFollow);
    Camera(CameraState::ShotFollow, CameraState::Follow);
    Ball::OnBallStopped.Raise();
    EXPECT_FALSE(cue->IsAimingAvailable());
    EXPECT_FALSE(stick->ActiveSelf());
    // The glide to the next piece arms it: the ball has stopped once before.
    Camera(CameraState::Follow, CameraState::PrepareShot);
    EXPECT_FALSE(cue->IsAimingAvailable());
    Camera(CameraState::PrepareShot, CameraState::Follow);
    EXPECT_TRUE(cue->IsAimingAvailable());
    EXPECT_TRUE(stick->ActiveSelf());
    EXPECT_NEAR(StickBehind(0), BALL_OFFSET, 1e-4f);
}

TEST_F(CueRig, ANewBallDuringTheSlideCancelsTheStrike) {
    StartLevel();
    ball->isShotAvailable = true;
    BallControll::OnAimingUpdate.Raise(0, 1, true);
    BallControll::OnAimingEnded.Raise(0, 1, true);
    game.Seconds(0.1f);
    cue->SetBall(ball);
    game.Seconds(0.5f);
    EXPECT_EQ(counter.shots, 0);
    EXPECT_TRUE(ball->isShotAvailable);
}

TEST_F(CueRig, ADragInsideTheDeadZoneStillStrikesAlongTheRelease) {
    StartLevel();
    ball->isShotAvailable = true;
    // No accepted update: the idle swing at 0 is running when the release comes at 30.
    BallControll::OnAimingEnded.Raise(30, 0.5f, true);
    game.Seconds(0.1f);
    EXPECT_NEAR(StickYaw(), 30, 1e-2f);
    game.Seconds(0.2f);
    EXPECT_EQ(counter.shots, 1);
    EXPECT_NEAR(StickBehind(30), SHOT_OFFSET, 1e-4f);
}

TEST_F(CueRig, NoIdleSwingOnceTheLevelIsCompleted) {
    StartLevel();
    BallControll::OnAimingUpdate.Raise(0, 0.5f, true);
    LevelManager::OnLevelEnded.Raise(true);
    EXPECT_FALSE(cue->IsAnimationAvailable());
    Vec3 before = stick->transform.Position();
    Ball::OnBallStopped.Raise();
    game.Frames(30);
    EXPECT_NEAR(Vec3::Distance(stick->transform.Position(), before), 0, 1e-6f);
    // A lost attempt lets it idle again.
    LevelManager::OnLevelEnded.Raise(false);
    EXPECT_TRUE(cue->IsAnimationAvailable());
}

TEST_F(CueRig, DeinitializeDropsEverySubscription) {
    size_t updates = BallControll::OnAimingUpdate.ListenerCount();
    size_t stops = Ball::OnBallStopped.ListenerCount();
    cue->Deinitialize();
    cue->Deinitialize();
    EXPECT_EQ(BallControll::OnAimingUpdate.ListenerCount(), updates - 1);
    EXPECT_EQ(Ball::OnBallStopped.ListenerCount(), stops - 1);
    StartLevel();
    EXPECT_FALSE(cue->IsAimingAvailable());
    // Destroying the deinitialised cue removes nothing more.
    game.GetScene().Destroy(&cue->Object());
    EXPECT_EQ(Ball::OnBallStopped.ListenerCount(), stops - 1);
}

struct LengthCase {
    float coefficient;
    int shown;
    Rgba color;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << "coefficient " << c.coefficient << " shows " << c.shown;
}

class AimLength : public CueRig, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(AimLength, ShowsCirclesInOneBlendedColour) {
    const LengthCase& c = GetParam();
    aim->ChangeLength(c.coefficient);
    EXPECT_EQ(aim->ShownCount(), c.shown);
    const auto& circles = aim->AllCircles();
    ASSERT_EQ(circles.size(), 10u);
    for (int i = 0; i < c.shown; ++i) {
        const Rgba& got = circles[size_t(i)]->material->color;
        EXPECT_NEAR(got.r, c.color.r, 1e-5f);
        EXPECT_NEAR(got.g, c.color.g, 1e-5f);
        EXPECT_NEAR(got.b, c.color.b, 1e-5f);
    }
    // Each circle has a material of its own.
    EXPECT_NE(circles[0]->material.get(), circles[1]->material.get());
    aim->DisableAim();
    EXPECT_EQ(aim->ShownCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AimLength,
                         ::testing::Values(LengthCase{0, 3, {1, 1, 1}},
                                           LengthCase{1, 10, {1, 0, 0}},
                                           LengthCase{0.5f, 6, {1, 0.5f, 0.5f}}, // 6.5 cut
                                           LengthCase{-1, 3, {1, 1, 1}},
                                           LengthCase{3, 10, {1, 0, 0}}),
                         CaseName());

TEST_F(CueRig, CirclesAreLaidAlongTheGuideShrinking) {
    const auto& circles = aim->AllCircles();
    ASSERT_EQ(circles.size(), 10u);
    for (size_t i = 0; i < circles.size(); ++i) {
        const Transform& t = circles[i]->GetTransform();
        EXPECT_NEAR(t.LocalPosition().z, -0.2f - 0.3f * float(i), 1e-5f);
        EXPECT_NEAR(t.LocalScale().x, std::pow(0.9f, float(i)), 1e-5f);
        EXPECT_NEAR(t.LocalEulerAngles().x, 90, 1e-3f);
    }
}

} // namespace
} // namespace rv::test

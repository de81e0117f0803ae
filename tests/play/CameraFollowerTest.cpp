// The camera's states: the jump behind a new ball, the glide to the next piece, the hold after
// a shot and the chase.
#include "support/GameScene.h"

#include "flow/LevelManager.h"
#include "play/Ball.h"
#include "play/CameraFollower.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace rv::test {
namespace {

using States = std::vector<std::pair<CameraState, CameraState>>;

struct StateLog {
    States changes;
    StateLog() { CameraFollower::OnCameraStateChanged.Subscribe(this, &StateLog::Changed); }
    ~StateLog() { CameraFollower::OnCameraStateChanged.Unsubscribe(this, &StateLog::Changed); }
    void Changed(CameraState last, CameraState current) { changes.emplace_back(last, current); }
};

constexpr Vec3 OFFSET{0, 5, -6}; // camera.json
constexpr float MAX_Z_OFFSET = -9;

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class CameraRig : public ::testing::Test {
protected:
    CameraRig() : game("play/camera.json") {
        camera = game.Find("/Camera");
        follower = camera->GetComponent<CameraFollower>();
        ballObject = game.GetScene().CreateObject("Ball");
        ball = ballObject->AddComponent<Ball>();
        ballObject->transform.SetPosition({0, 0, 0});
    }
    Vec3 CameraAt() const { return camera->transform.Position(); }
    void NewBallAt(Vec3 start) {
        LevelManager::OnBallCreated.Raise(ball);
        ballObject->transform.SetPosition(start);
    }

    GameScene game;
    StateLog log;
    GameObject* camera = nullptr;
    CameraFollower* follower = nullptr;
    GameObject* ballObject = nullptr;
    Ball* ball = nullptr;
};

TEST_F(CameraRig, NewBallIsTakenUpAtOnceThenGlidesToTheNextPiece) {
    NewBallAt({1, 0.2f, 3});
    EXPECT_EQ(log.changes, (States{{CameraState::None, CameraState::PrepareShot},
                                   {CameraState::PrepareShot, CameraState::Follow}}));
    EXPECT_EQ(follower->CurrentCameraState(), CameraState::Follow);
    // The jump went to where the ball was made; the first follow step rides behind its start.
    ExpectNear(CameraAt(), OFFSET, "jump");
    game.Frames(1);
    ExpectNear(CameraAt(), Vec3{1, 0.2f, 3} + OFFSET, "follow");

    // The ball is moved on to the next piece and the stage is passed.
    log.changes.clear();
    Vec3 before = CameraAt();
    ballObject->transform.SetPosition({0, 0.2f, 20});
    LevelManager::OnStageComplete.Raise(2);
    EXPECT_EQ(log.changes, (States{{CameraState::Follow, CameraState::PrepareShot}}));
    game.Seconds(0.25f);
    Vec3 halfway = CameraAt();
    EXPECT_GT(halfway.z, before.z + 1);
    EXPECT_LT(halfway.z, 20 + OFFSET.z - 1);
    EXPECT_EQ(log.changes.size(), 1u) << "Follow only at the glide's end";
    game.Seconds(0.3f);
    EXPECT_EQ(log.changes.back(), std::make_pair(CameraState::PrepareShot, CameraState::Follow));
    ExpectNear(CameraAt(), Vec3{0, 0.2f, 20} + OFFSET, "glide end");

    // A trigger naming the current state changes nothing: a second stage end mid-glide
    // neither restarts the glide nor tells anyone.
    log.changes.clear();
    ballObject->transform.SetPosition({0, 0.2f, 40});
    LevelManager::OnStageComplete.Raise(3);
    game.Seconds(0.25f);
    LevelManager::OnStageComplete.Raise(3);
    EXPECT_EQ(log.changes.size(), 1u);
    game.Seconds(0.3f);
    EXPECT_EQ(log.changes.size(), 2u);
    ExpectNear(CameraAt(), Vec3{0, 0.2f, 40} + OFFSET, "one glide");
}

TEST_F(CameraRig, HoldsAfterAShotUntilTheBallHasRunAwayThenChases) {
    NewBallAt({0, 0.2f, 0});
    game.Frames(1);
    Vec3 held = CameraAt();
    log.changes.clear();
    Ball::OnShot.Raise();
    EXPECT_EQ(follower->CurrentCameraState(), CameraState::ShotFollow);

    // 3 units from the camera along z (camera at -6): held.
    ballObject->transform.SetPosition({0.5f, 0.2f, -3});
    game.Frames(1);
    ExpectNear(CameraAt(), held, "behind the camera's reach");
    ballObject->transform.SetPosition({0.5f, 0.2f, 2.9f}); // 8.9 away
    game.Frames(1);
    ExpectNear(CameraAt(), held, "just inside");

    ballObject->transform.SetPosition({0.5f, 0.2f, 3.5f}); // 9.5 away: the chase begins
    game.Frames(1);
    EXPECT_EQ(log.changes.back(), std::make_pair(CameraState::ShotFollow, CameraState::Follow));
    EXPECT_NEAR(follower->CurrentOffset().z, MAX_Z_OFFSET, 0.35f);
    // From the chase on, x and y ride with the ball and z eases back to the usual offset.
    game.Seconds(0.6f);
    EXPECT_NEAR(follower->CurrentOffset().z, OFFSET.z, 1e-4f);
    ExpectNear(CameraAt(), Vec3{0.5f, 0.2f, 3.5f} + OFFSET, "settled");
}

TEST_F(CameraRig, AStageNumberNotAboveTheLastOneSinceTheLevelStartedIsNothingNew) {
    NewBallAt({0, 0.2f, 0});
    ballObject->transform.SetPosition({0, 0.2f, 20});
    LevelManager::OnStageComplete.Raise(2);
    game.Seconds(1);
    ASSERT_EQ(follower->CurrentCameraState(), CameraState::Follow);
    // After the last hole of a won level the ball falls below the line, and the controller
    // raises the same number on every frame: the camera stays with the ball, no new glide.
    log.changes.clear();
    for (int i = 0; i < 30; ++i) {
        ballObject->transform.SetPosition({0, 0.2f - 0.1f * float(i), 20});
        LevelManager::OnStageComplete.Raise(2);
        game.Frames(1);
    }
    LevelManager::OnStageComplete.Raise(1);
    EXPECT_TRUE(log.changes.empty());
    EXPECT_EQ(follower->CurrentCameraState(), CameraState::Follow);

    // A new level counts from its first stage again.
    LevelManager::OnLevelStarted.Raise({}, 2);
    LevelManager::OnStageComplete.Raise(2);
    EXPECT_EQ(log.changes, (States{{CameraState::Follow, CameraState::PrepareShot}}));
}

TEST_F(CameraRig, FrozenAxesNeverMove) {
    follower->freezeX = true;
    follower->freezeY = true;
    Vec3 start = CameraAt();
    NewBallAt({2, 1, 4});
    game.Frames(1);
    EXPECT_FLOAT_EQ(CameraAt().x, start.x);
    EXPECT_FLOAT_EQ(CameraAt().y, start.y);
    EXPECT_FLOAT_EQ(CameraAt().z, 4 + OFFSET.z);
    Ball::OnShot.Raise();
    ballObject->transform.SetPosition({-3, 2, 30});
    game.Frames(2);
    ballObject->transform.SetPosition({-3, 2, 40});
    LevelManager::OnStageComplete.Raise(2);
    game.Seconds(1);
    EXPECT_FLOAT_EQ(CameraAt().x, start.x);
    EXPECT_FLOAT_EQ(CameraAt().y, start.y);
    EXPECT_FLOAT_EQ(CameraAt().z, 40 + OFFSET.z);
}

TEST_F(CameraRig, AGoneBallLeavesTheCameraWhereItIs) {
    NewBallAt({0, 0, 5});
    game.Frames(1);
    Vec3 at = CameraAt();
    game.GetScene().Destroy(ballObject);
    game.Frames(2);
    ExpectNear(CameraAt(), at, "no target");
}

} // namespace
} // namespace rv::test

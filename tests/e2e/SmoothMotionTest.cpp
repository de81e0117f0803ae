// A rolling ball is drawn between physics steps: at 60 frames a second over a 200 Hz step a
// frame runs three steps or four, so the stepped pose jumps by uneven lengths; the drawn one
// advances evenly and never repeats while the ball moves.
#include "flow/LevelManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "play/Ball.h"
#include "play/CameraFollower.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rv::test {
namespace {

std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

struct Rolling : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.ErrorText();
        game.Start();
        for (int f = 0; f < 900; ++f) {
            Ball* b = LevelManager::Instance()->CurrentBall();
            if (b && b->IsStopped() && b->isShotAvailable) {
                ball = b;
                break;
            }
            game.Frames(1);
        }
        ASSERT_NE(ball, nullptr);
        body = ball->GetTransform().Object().GetComponent<Rigidbody>();
        camera = game.engine().render.MainCamera();
        ASSERT_TRUE(body && camera);
    }

    GameHarness game{GameScenePath()};
    Ball* ball = nullptr;
    Rigidbody* body = nullptr;
    Camera* camera = nullptr;
};

TEST_F(Rolling, DrawnPoseAdvancesEvenlyWhereTheSteppedOneJudders) {
    ball->Shot(0, 0.35f); // straight down the course
    std::vector<float> drawnSteps, steppedSteps;
    Vec3 lastDrawn = body->DrawnPosition(), lastStepped = body->Position();
    for (int f = 0; f < 45; ++f) {
        game.Frames(1);
        Vec3 drawn = body->DrawnPosition(), stepped = body->Position();
        drawnSteps.push_back(Vec3::Distance(drawn, lastDrawn));
        steppedSteps.push_back(Vec3::Distance(stepped, lastStepped));
        lastDrawn = drawn;
        lastStepped = stepped;
    }
    ASSERT_GT(body->Velocity().Length(), 0.5f) << "the ball should still roll";
    // The fault being cured: frames of three steps and of four, a third apart.
    int uneven = 0;
    for (size_t i = 3; i < steppedSteps.size(); ++i) {
        float ratio = steppedSteps[i] / steppedSteps[i - 1];
        uneven += ratio < 0.85f || ratio > 1.15f ? 1 : 0;
    }
    EXPECT_GT(uneven, 10);
    // Past the first frames (the shot's start) every drawn step is close to its neighbour.
    for (size_t i = 3; i < drawnSteps.size(); ++i) {
        EXPECT_GT(drawnSteps[i], 0) << "frame " << i << " repeats the drawn pose";
        float ratio = drawnSteps[i] / drawnSteps[i - 1];
        EXPECT_TRUE(ratio > 0.85f && ratio < 1.15f)
            << "frame " << i << ": " << drawnSteps[i - 1] << " then " << drawnSteps[i];
    }
}

TEST_F(Rolling, APlacedBallIsDrawnWhereItWasPut) {
    // Through its transform, as a level start does, or through its body.
    for (bool throughBody : {false, true}) {
        ball->Shot(0, 0.35f);
        game.Frames(10);
        Vec3 put = body->Position() + Vec3{0.5f, 0, 1};
        // Stopped dead, spin too: a spinning ball set down on the felt would run off at once.
        body->SetVelocity({});
        body->SetAngularVelocity({});
        if (throughBody) {
            body->SetPosition(put);
        } else {
            ball->GetTransform().SetPosition(put);
        }
        EXPECT_EQ(body->DrawnPosition(), put) << (throughBody ? "body" : "transform");
        game.Frames(1);
        // From the new place on, not from the old one.
        EXPECT_LT(Vec3::Distance(body->DrawnPosition(), put), 0.05f)
            << (throughBody ? "body" : "transform");
    }
}

struct RollingAtStrength : Rolling, ::testing::WithParamInterface<float> {};

TEST_P(RollingAtStrength, TheDrawnViewMovesWithTheDrawnBall) {
    CameraFollower* follower = camera->Object().GetComponent<CameraFollower>();
    ASSERT_NE(follower, nullptr);
    ball->Shot(0, GetParam());
    float holdZ = camera->DrawnPosition().z;
    int following = 0, apart = 0;
    for (int f = 0; f < 150; ++f) {
        game.Frames(1);
        float viewZ = camera->DrawnPosition().z, ballZ = body->DrawnPosition().z;
        if (follower->CurrentCameraState() == CameraState::ShotFollow) {
            EXPECT_EQ(viewZ, holdZ) << "frame " << f << ": the view holds after the shot";
            continue;
        }
        if (follower->CurrentCameraState() != CameraState::Follow) {
            break; // the ball dropped: the glide to the next piece
        }
        // The chase leaves the hold forward, never back past it for a frame.
        if (following++ < 3) {
            EXPECT_GE(viewZ, holdZ) << "frame " << f;
        }
        // Ball and view keep the follower's offset in what is drawn, as in the logic (apart
        // only on a frame or two where the chase leaves the hold).
        float drawnGap = viewZ - ballZ;
        float steppedGap = camera->GetTransform().Position().z - body->Position().z;
        apart += std::abs(drawnGap - steppedGap) > 1e-3f ? 1 : 0;
    }
    EXPECT_GT(following, 10);
    EXPECT_LE(apart, 2);
}

// Several strengths, so that the chase starts at several phases of the step.
INSTANTIATE_TEST_SUITE_P(Strengths, RollingAtStrength,
                         ::testing::Values(0.6f, 0.7f, 0.8f, 0.9f, 1.0f));

} // namespace
} // namespace rv::test

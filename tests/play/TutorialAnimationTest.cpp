// The drag hint: placed once at the ball's screen height, then the press, pull and release
// mime in an endless loop, all of it stopped by destroying the hint.
#include "support/CaseName.h"
#include "support/GameScene.h"

#include "flow/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "play/Ball.h"
#include "play/TutorialAnimation.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

// hint.json
constexpr float AUTHORED_X = 60;
constexpr float BALL_Y_OFFSET = -40;
constexpr float PULL = 150;

class HintRig : public ::testing::Test {
protected:
    HintRig() : game("play/hint.json") {
        hintObject = game.Find("/Canvas/Hint");
        hint = hintObject->GetComponent<TutorialAnimation>();
        image = hintObject->GetComponent<UiImage>();
        rect = hintObject->GetComponent<UiRect>();
        game.Frames(1);
    }
    float BallScreenY() {
        Camera* camera = game.Find("/Camera")->GetComponent<Camera>();
        return camera
            ->WorldToScreenPoint(
                LevelManager::Instance()->CurrentBall()->Object().transform.Position())
            .y;
    }
    // Makes the hint active and lets it take its first activation.
    void Activate() {
        hintObject->SetActive(true);
        game.Frames(1);
    }

    GameScene game;
    GameObject* hintObject = nullptr;
    TutorialAnimation* hint = nullptr;
    UiImage* image = nullptr;
    UiRect* rect = nullptr;
};

TEST_F(HintRig, StartsOnceAtTheBallsHeightAfterItsFirstActivation) {
    ASSERT_NE(LevelManager::Instance()->CurrentBall(), nullptr);
    EXPECT_FALSE(image->enabled);
    // Not yet active: no camera looked up, so this stop is missed.
    Ball::OnBallStopped.Raise();
    EXPECT_FALSE(hint->IsAnimationStarted());

    Activate();
    Ball::OnBallStopped.Raise();
    EXPECT_TRUE(hint->IsAnimationStarted());

    // The start delay: still off. The ball moves on before the delay ends; the picture is
    // put at its height then, with the camera behind it.
    LevelManager::Instance()->CurrentBall()->Object().transform.SetPosition({0.5f, 0, 2});
    game.Seconds(0.45f);
    EXPECT_FALSE(image->enabled);
    game.Frames(4);
    float y = BallScreenY() + BALL_Y_OFFSET;
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, AUTHORED_X);
    EXPECT_FLOAT_EQ(hint->StartPosition().y, y);

    // Later stops, wherever the ball is, change nothing.
    LevelManager::Instance()->CurrentBall()->Object().transform.SetPosition({0, 0, 10});
    Ball::OnBallStopped.Raise();
    EXPECT_FLOAT_EQ(hint->StartPosition().y, y);

    // The press: on, fading in from the authored colour at alpha 0, shrinking.
    game.Seconds(0.08f);
    EXPECT_TRUE(image->enabled);
    EXPECT_GT(image->color.a, 0.1f);
    EXPECT_LT(image->color.a, 0.9f);
    EXPECT_NEAR(image->color.r, 1, 1e-5f);
    EXPECT_NEAR(image->color.g, 0xEE / 255.0f, 1e-5f);
    EXPECT_LT(hintObject->transform.LocalScale().x, 1);
    // The pull, halfway (it starts 0.3 s into the mime, when the fade in ends): straight down
    // the screen.
    game.Seconds(0.45f);
    EXPECT_NEAR(image->color.a, 1, 1e-5f);
    EXPECT_NEAR(hintObject->transform.LocalScale().x, 0.8f, 1e-5f);
    EXPECT_NEAR(rect->anchoredPosition.y, y - PULL * 0.5f, PULL * 0.1f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, AUTHORED_X);
    // The release: growing to endScale, fading out, at the end of the pull.
    game.Seconds(0.5f);
    EXPECT_NEAR(rect->anchoredPosition.y, y - PULL, 1e-3f);
    EXPECT_GT(hintObject->transform.LocalScale().x, 0.8f);
    EXPECT_LT(image->color.a, 1);

    // The reset puts it back, and with no pause the next mime follows on the next frame.
    int frames = game.FramesUntil([&] { return !image->enabled; }, 60);
    ASSERT_GT(frames, 0);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, y);
    EXPECT_FLOAT_EQ(hintObject->transform.LocalScale().x, 1);
    game.Frames(1);
    EXPECT_TRUE(image->enabled);
    EXPECT_FLOAT_EQ(image->color.a, 0);
}

struct DestroyCase {
    const char* phase;
    float seconds; // after the first stop
};

void PrintTo(const DestroyCase& c, std::ostream* os) {
    *os << c.phase;
}

class HintDestroyed : public HintRig, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(HintDestroyed, StopsEverything) {
    Activate();
    Ball::OnBallStopped.Raise();
    game.Seconds(GetParam().seconds);
    game.GetScene().Destroy(hint);
    EXPECT_FALSE(game.GetEngine().tweens.IsTweening(hint));
    bool enabled = image->enabled;
    Vec2 at = rect->anchoredPosition;
    Vec3 scale = hintObject->transform.LocalScale();
    Rgba color = image->color;
    game.Seconds(3);
    EXPECT_EQ(image->enabled, enabled) << GetParam().phase;
    EXPECT_EQ(rect->anchoredPosition, at) << GetParam().phase;
    EXPECT_EQ(hintObject->transform.LocalScale(), scale) << GetParam().phase;
    EXPECT_EQ(image->color, color) << GetParam().phase;
    // A stop after the destruction reaches nothing.
    Ball::OnBallStopped.Raise();
}

INSTANTIATE_TEST_SUITE_P(Phases, HintDestroyed,
                         ::testing::Values(DestroyCase{"start delay", 0.2f},
                                           DestroyCase{"press", 0.6f}, DestroyCase{"pull", 1.0f},
                                           DestroyCase{"release", 1.4f}),
                         CaseName());

} // namespace
} // namespace rv::test

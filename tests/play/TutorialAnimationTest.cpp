// The drag hint: placed once at the ball's screen height, then the press, pull and release
// mime in an endless loop, all of it stopped by destroying the hint.
#include "support/CaseName.h"
#include "support/GameHarness.h"
#include "support/GameScene.h"

#include "flow/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "play/Ball.h"
#include "play/TutorialAnimation.h"
#include "ui/BaseScreen.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// ---------------------------------------------------------------------------------------
// The game scene's hint on several window sizes: at the ball's height, and its offset, size
// and pull the same share of the UI, converted through the canvas scale.

class GameSceneHint : public ::testing::TestWithParam<Screen> {};

// Frames until done() holds; the frames it took, or -1.
int FramesUntil(GameHarness& game, const std::function<bool()>& done, int maxFrames) {
    for (int f = 1; f <= maxFrames; ++f) {
        game.Frames(1);
        if (done()) {
            return f;
        }
    }
    return -1;
}

TEST_P(GameSceneHint, SitsAtTheBallAndKeepsItsShareOfTheUi) {
    const Screen screen = GetParam();
    GameHarness game(std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json", "", 1,
                     {2026, 12, 22, 10, 0, 0}, {}, screen);
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.Start();
    game.Frames(1);
    UiManager* ui = game.Find<UiManager>("/ShotInput/Surface/GameUi");
    ASSERT_TRUE(ui && ui->CurrentScreen());
    TutorialAnimation* hint =
        ui->CurrentScreen()->Object().GetComponentInChildren<TutorialAnimation>();
    ASSERT_NE(hint, nullptr);
    UiImage* image = hint->tutorialImage.Get();
    UiRect* rect = image->Object().GetComponent<UiRect>();
    int frames = FramesUntil(
        game, [&] { return image->enabled; }, 300);
    ASSERT_GT(frames, 0) << "the mime starts";
    // The UI's units on this window: the canvas matches the reference height.
    float reference = UiManager::IsTabletShaped(screen.width, screen.height)
                          ? ui->ipadReferenceResolution.y
                          : 960.0f;
    float pixelsPerUnit = float(screen.height) / reference;
    auto pivotY = [&] {
        Vec2 min, max;
        rect->Placement().ScreenBounds(min, max);
        return min.y + rect->pivot.y * (max.y - min.y);
    };
    Camera* camera = game.engine().render.MainCamera();
    float ballY = camera
                      ->WorldToScreenPoint(
                          LevelManager::Instance()->CurrentBall()->Object().transform.Position())
                      .y;
    EXPECT_NEAR(pivotY(), ballY + hint->ballYOffset * pixelsPerUnit, 1.5f);
    Vec2 min, max;
    rect->Placement().ScreenBounds(min, max);
    float scale = hint->Object().transform.LocalScale().y;
    EXPECT_NEAR((max.y - min.y) / scale, rect->sizeDelta.y * pixelsPerUnit, 1.0f);
    // Over one mime the fingertip goes down the authored distance in UI units.
    float start = pivotY();
    float lowest = start;
    for (int f = 0; f < 90 && image->enabled; ++f) {
        game.Frames(1);
        lowest = std::min(lowest, pivotY());
    }
    EXPECT_NEAR(start - lowest, hint->yAnimationDistance * pixelsPerUnit, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GameSceneHint,
                         ::testing::Values(Screen{540, 960, 1}, Screen{1080, 1920, 1},
                                           Screen{1280, 720, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace rv::test

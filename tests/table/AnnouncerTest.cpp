/*
 * Raises the class-wide hole-hit event by hand, or sinks a real ball, then steps frames and checks
 * the small and big labels that AnnouncerController puts under two separate parents. Each check of
 * opacity, scale or lifetime depends on how many frames ran before it. Labels are destroyed once
 * faded out, hence the Handle taken before the frames in which one may go. The first tests use a
 * fixture with short timings, the later ones the game scene.
 */
#include "support/GameHarness.h"
#include "support/GameScene.h"
#include "support/HoleAim.h"

#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiRect.h"
#include "play/Ball.h"
#include "table/AnnouncerController.h"
#include "table/Hole.h"
#include "table/HoleHitAnnouncer.h"
#include "table/HoleHitBigAnnouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv::test {
namespace {

// Looks at direct children only, in child order, and returns raw pointers, so ask again after
// running frames. parent must not be null.
std::vector<BaseAnnouncer*> LabelsUnder(GameObject* parent) {
    std::vector<BaseAnnouncer*> out;
    for (Transform* child : parent->transform.Children()) {
        if (BaseAnnouncer* label = child->Object().GetComponent<BaseAnnouncer>()) {
            out.push_back(label);
        }
    }
    return out;
}

float Alpha(const BaseAnnouncer* label) {
    return label->Object().GetComponent<OpacityGroup>()->alpha;
}

// ---------------------------------------------------------------------------------------
// The controller and both labels on a fixture with short timings.

class AnnouncerFixture : public ::testing::Test {
protected:
    // The event is static on Hole, so no ball is needed to reach the controller. The default y of
    // 300 differs from the big label's 720, which shows that the big label does not follow the hit
    // point.
    void Hit(Vec2 at = {270, 300}) { Hole::OnHoleHitAnnouncerNeededShow.Raise({at.x, at.y, 7}); }
    std::vector<BaseAnnouncer*> Small() { return LabelsUnder(scene.Find("/Canvas/Labels")); }
    std::vector<BaseAnnouncer*> Big() { return LabelsUnder(scene.Find("/Canvas/Big")); }

    // Declared before controller: members are initialised in this order, and the reference below
    // is looked up in the loaded and started scene.
    GameScene scene{"table/announcers.json"};
    AnnouncerController& controller =
        *scene.Find("/Canvas/Labels")->GetComponent<AnnouncerController>();
};

TEST_F(AnnouncerFixture, SmallLabelPopsAtTheHoleDriftsUpFadesAndGoes) {
    controller.holeHitAnnouncerTemplates.clear(); // the small label alone
    Hit({200, 300});
    ASSERT_EQ(Small().size(), 1u);
    // The first micro template is a big label; the first of type HoleHit is the small one.
    auto* label = dynamic_cast<HoleHitAnnouncer*>(Small()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Alpha(label), 0);
    Vec2 start = label->MainRect()->Placement().origin;
    EXPECT_NEAR(start.x, 200, 0.01);
    EXPECT_NEAR(start.y, 300, 0.01);

    // 0.15 s is 9 whole frames; with the 21 of the next step the label is 30 frames old, 0.5 s,
    // partway through its fade out.
    scene.Seconds(0.15f);
    EXPECT_FLOAT_EQ(Alpha(label), 1);
    scene.Seconds(0.35f); // drift done (0.4 s), fading out since 0.4 s
    Vec2 end = label->MainRect()->Placement().origin;
    // The drift is 100 UI units, and the scale turns them into screen pixels, so the check also
    // holds for a canvas that is not at scale 1.
    EXPECT_NEAR(end.y - start.y, 100 * label->MainRect()->Placement().scale.y, 0.5);
    EXPECT_LT(Alpha(label), 1);
    // label dangles once its object is destroyed, while the Handle then reads as null. The next 15
    // frames bring the age to 0.75 s, just past the end of the fade.
    Handle<BaseAnnouncer> gone = label;
    scene.Seconds(0.25f); // the fade out ends at 0.7 s
    EXPECT_EQ(gone.Get(), nullptr);
    EXPECT_EQ(scene.GetEngine().tweens.ActiveCount(), 0u);
}

TEST_F(AnnouncerFixture, BigLabelGrowsInStaysAndFadesAtItsParentsAnchor) {
    Hit();
    ASSERT_EQ(Big().size(), 1u);
    BaseAnnouncer* label = Big()[0];
    EXPECT_EQ(label->GetAnnouncerType(), AnnouncerType::Perfect); // a short roll
    EXPECT_EQ(label, controller.LastHoleHitBigAnnouncer());
    EXPECT_FLOAT_EQ(label->GetTransform().LocalScale().x, HoleHitBigAnnouncer::START_SCALE);
    Vec2 at = label->MainRect()->Placement().origin;
    EXPECT_NEAR(at.x, 270, 0.01); // the middle of 540
    EXPECT_NEAR(at.y, 720, 0.01); // three quarters up 960

    scene.Seconds(0.5f);
    EXPECT_FLOAT_EQ(Alpha(label), 1);
    EXPECT_FLOAT_EQ(label->GetTransform().LocalScale().x, 1);
    // 30 + 39 frames make 1.15 s, inside the fade out; the 12 below reach 81 frames, 1.35 s, when
    // the label must be gone.
    scene.Seconds(0.65f); // the hide began at 1 s
    EXPECT_LT(Alpha(label), 1);
    Handle<BaseAnnouncer> gone = label;
    scene.Seconds(0.2f);
    EXPECT_EQ(gone.Get(), nullptr);
    EXPECT_EQ(controller.LastHoleHitBigAnnouncer(), nullptr);
    EXPECT_EQ(scene.GetEngine().tweens.ActiveCount(), 0u);
}

TEST_F(AnnouncerFixture, TwoHolesInQuickSuccessionLeaveOneBigLabelFullyVisible) {
    Hit();
    scene.Seconds(0.5f);
    Handle<BaseAnnouncer> first = Big()[0];
    ASSERT_FLOAT_EQ(Alpha(first.Get()), 1);
    Hit();
    ASSERT_EQ(Big().size(), 2u);
    BaseAnnouncer* second = controller.LastHoleHitBigAnnouncer();
    EXPECT_NE(second, first.Get());
    int framesFullyVisibleTogether = 0;
    // Runs for at most 2 s. Labels are counted before the break, so the frame in which the first
    // one disappears is checked as well.
    for (int f = 0; f < 120; ++f) {
        scene.Frames(1);
        int full = 0;
        for (BaseAnnouncer* label : Big()) {
            full += Alpha(label) >= 0.999f ? 1 : 0;
        }
        framesFullyVisibleTogether += full > 1 ? 1 : 0;
        if (first.Get() == nullptr) {
            break;
        }
        EXPECT_LT(Alpha(first.Get()), 1) << "frame " << f;
    }
    EXPECT_EQ(framesFullyVisibleTogether, 0);
    EXPECT_EQ(first.Get(), nullptr); // faded out over its fade time and destroyed
    EXPECT_EQ(Big().size(), 1u);
}

TEST_F(AnnouncerFixture, RollTimeChoosesTheListAndAShotRestartsIt) {
    struct Case {
        float secondsAfterShot;
        AnnouncerType expected;
    };
    // The cases share one scene, so their order matters: without a restart at the shot the second
    // case would stand at 0.5 + 2.9 = 3.4 s and give Lucky. 2.9 and 3.1 bracket the switch of
    // lists, and the final short roll shows that Lucky does not stick.
    for (Case c : {Case{0.5f, AnnouncerType::Perfect}, Case{2.9f, AnnouncerType::Perfect},
                   Case{3.1f, AnnouncerType::Lucky}, Case{0.2f, AnnouncerType::Perfect}}) {
        Ball::OnShot.Raise();
        EXPECT_EQ(controller.Time(), 0);
        scene.Seconds(c.secondsAfterShot);
        Hit();
        ASSERT_NE(controller.LastHoleHitBigAnnouncer(), nullptr);
        EXPECT_EQ(controller.LastHoleHitBigAnnouncer()->GetAnnouncerType(), c.expected)
            << c.secondsAfterShot << " s after the shot";
    }
}

TEST_F(AnnouncerFixture, MissingTemplatesLeaveOutOnlyTheirLabel) {
    // No frame runs between the two hits or before the last check, so the first label's fade in is
    // still at 0 when its opacity is read.
    Hit();
    BaseAnnouncer* last = controller.LastHoleHitBigAnnouncer();
    controller.holeHitAnnouncerTemplates.clear();
    controller.microAnnouncerTemplates.clear(); // found once already: still the small label
    Hit();
    EXPECT_EQ(controller.LastHoleHitBigAnnouncer(), last);
    EXPECT_EQ(Big().size(), 1u);
    EXPECT_FLOAT_EQ(Alpha(last), 0); // not hidden: it fades in as before
}

TEST_F(AnnouncerFixture, DestroyedLabelTakesItsTweensAlong) {
    Hit();
    TweenManager& tweens = scene.GetEngine().tweens;
    BaseAnnouncer* small = Small()[0];
    BaseAnnouncer* big = Big()[0];
    EXPECT_TRUE(tweens.IsTweening(TweenId(small)));
    EXPECT_TRUE(tweens.IsTweening(TweenId(big)));
    scene.GetScene().Destroy(&small->Object());
    scene.GetScene().Destroy(&big->Object());
    scene.Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_EQ(controller.LastHoleHitBigAnnouncer(), nullptr);
    Hit(); // a gone last label is not touched
    EXPECT_EQ(Big().size(), 1u);
}

// ---------------------------------------------------------------------------------------
// The game scene: the authored labels on a real sink, on several window sizes.

std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

class GameSceneAnnouncers : public ::testing::TestWithParam<Screen> {};

TEST_P(GameSceneAnnouncers, SmallLabelCoversTheHoleOnTheScreenAndKeepsItsShare) {
    GameHarness game(GameScenePath());
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.engine().screen = GetParam();
    game.Start();
    game.Frames(60);
    Level* piece = LevelManager::Instance()->CurrentStages()[0].Get();
    ASSERT_TRUE(piece && !piece->holes.empty());
    Camera* camera = game.engine().render.MainCamera();
    Vec3 hole = camera->WorldToScreenPoint(piece->holes[0]->GetTransform().Position());
    Hole::OnHoleHitAnnouncerNeededShow.Raise(hole);

    std::vector<BaseAnnouncer*> small = LabelsUnder(game.scene().Find("/Announcers/Labels"));
    ASSERT_EQ(small.size(), 1u);
    Vec2 min, max;
    small[0]->MainRect()->Placement().ScreenBounds(min, max);
    EXPECT_TRUE(hole.x >= min.x && hole.x <= max.x && hole.y >= min.y && hole.y <= max.y)
        << "hole at " << hole.x << ", " << hole.y << "; label from " << min.x << ", " << min.y
        << " to " << max.x << ", " << max.y;
    // The same share of the screen's height on every size: it scales with the UI.
    float share = (max.y - min.y) / float(GetParam().height);
    // 70 / 960 is about 0.073, which is 140 px of a 1920 px height and 52.5 px of 720. The
    // tolerance of 0.002 is under 1.5 px at 720.
    EXPECT_NEAR(share, 70.0f / 960.0f, 0.002f);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GameSceneAnnouncers,
                         ::testing::Values(Screen{540, 960, 1}, Screen{1080, 1920, 1},
                                           Screen{1280, 720, 1}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are joined by an x, as in 540x960.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(GameSceneAnnouncersPlay, SinkingTheBallShowsBothLabels) {
    GameHarness game(GameScenePath());
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    game.Start();
    LevelManager& manager = *LevelManager::Instance();
    // CurrentBall is read again on each pass because it may be null or change between frames.
    // Testing before stepping means a ball that is ready at once costs no frame.
    auto waitForShot = [&] {
        for (int f = 0; f < 900; ++f) {
            Ball* ball = manager.CurrentBall();
            if (ball && ball->IsStopped() && ball->isShotAvailable) {
                return true;
            }
            game.Frames(1);
        }
        return false;
    };
    ASSERT_TRUE(waitForShot());
    Ball* ball = manager.CurrentBall();
    std::optional<HoleAim> aim = AimAtNearestHole(*ball, *manager.CurrentStages()[0].Get());
    ASSERT_TRUE(aim);
    ball->Shot(aim->angle, aim->coefficient);
    GameObject* smallParent = game.scene().Find("/Announcers/Labels");
    GameObject* bigParent = game.scene().Find("/Announcers/BigLabels");
    // The stage number going from 1 to 2 marks the sunk ball. The loop ends in that very frame
    // because the labels have a limited life and are counted right after.
    for (int f = 0; f < 600 && manager.currentStageNumber == 1; ++f) {
        game.Frames(1);
    }
    ASSERT_EQ(manager.currentStageNumber, 2);
    EXPECT_EQ(LabelsUnder(smallParent).size(), 1u);
    ASSERT_EQ(LabelsUnder(bigParent).size(), 1u);
    Handle<BaseAnnouncer> big = LabelsUnder(bigParent)[0];
    game.Frames(60);
    EXPECT_FLOAT_EQ(Alpha(big.Get()), 1);
    game.Frames(180);
    EXPECT_EQ(big.Get(), nullptr);
    EXPECT_TRUE(LabelsUnder(smallParent).empty());
}

} // namespace
} // namespace rv::test

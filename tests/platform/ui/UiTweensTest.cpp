// The UI's tween shortcuts drive their property to the end and die with their element.
#include "platform/ui/UiKit.h"

#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweens.h"

namespace rv::test {
namespace {

TEST(UiTweensTest, EachShortcutReachesItsEndAndStopsWithItsElement) {
    UiScene ui;
    Scene& scene = ui.engine.GetScene();
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* o = scene.CreateObject("Badge", &root->transform);
    UiRect* rect = o->AddComponent<UiRect>();
    UiImage* image = o->AddComponent<UiImage>();
    OpacityGroup* group = o->AddComponent<OpacityGroup>();
    TweenManager& tweens = ui.engine.tweens;

    TweenAnchoredPosition(tweens, *rect, {30, -40}, 0.5f);
    TweenScale(tweens, *rect, {2, 3}, 0.5f);
    TweenColor(tweens, *image, {1, 0, 0, 1}, 0.5f);
    // Both this and the colour tween write the image's alpha. The delay starts this one as the
    // other ends, so alpha goes to 1 with the colour and then to 0.25.
    TweenAlpha(tweens, *image, 0.25f, 0.5f).SetDelay(0.5f);
    TweenOpacity(tweens, *group, 0, 0.5f);
    TweenFillAmount(tweens, *image, 0.5f, 0.5f);
    // Twenty frames are a third of a second, inside the half second of the opacity tween, so its
    // alpha has to be part of the way.
    for (int i = 0; i < 20; ++i) {
        ui.engine.Frame(1.0f / 60.0f);
    }
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    // Seventy frames in all, about 1.17 seconds, outlast the delayed alpha tween, which ends at 1.
    for (int i = 0; i < 50; ++i) {
        ui.engine.Frame(1.0f / 60.0f);
    }
    EXPECT_EQ(rect->anchoredPosition, (Vec2{30, -40}));
    // TweenScale is given two numbers, and z ends equal to x.
    EXPECT_EQ(o->transform.LocalScale(), (Vec3{2, 3, 2}));
    EXPECT_EQ(image->color, (Rgba{1, 0, 0, 0.25f})) << "colour first, then its alpha alone";
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(image->fillAmount, 0.5f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    // These last a second and get one frame before their element is destroyed, so they cannot have
    // run out by themselves when the count is read.
    TweenFillAmount(tweens, *image, 1, 1).SetId("fill");
    TweenOpacity(tweens, *group, 1, 1);
    ui.engine.Frame(1.0f / 60.0f);
    scene.Destroy(o);
    ui.engine.Frame(1.0f / 60.0f);
    ui.engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u) << "tweens of a destroyed element die silently";
}

} // namespace
} // namespace rv::test

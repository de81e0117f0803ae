/*
 * Loops a picture that mimes the aiming gesture at the ball: press, pull down, let go. The first
 * ball stop that passes the checks starts a delay, after which PlaceAtBall fixes the start point.
 * Mime and ResetAndWait then schedule each other through tweens until the component is destroyed
 * or the picture is gone. Each cycle gets the same start point, so the picture does not follow the
 * ball later.
 */
#include "play/TutorialAnimation.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweens.h"
#include "play/Ball.h"

namespace rv {

void TutorialAnimation::Load(FieldReader& reader) {
    reader.Read("tutorialImage", tutorialImage);
    reader.Read("ballYOffset", ballYOffset);
    reader.Read("delayForStart", delayForStart);
    reader.Read("delayBetweenAnimations", delayBetweenAnimations);
    reader.Read("downScale", downScale);
    reader.Read("downScaleAnimationInfo", downScaleAnimationInfo);
    reader.Read("yAnimationDistance", yAnimationDistance);
    reader.Read("distanceAnimationInfo", distanceAnimationInfo);
    reader.Read("endScale", endScale);
    reader.Read("endScaleAnimationInfo", endScaleAnimationInfo);
}

void TutorialAnimation::OnCreate() {
    Ball::OnBallStopped.Subscribe(this, &TutorialAnimation::Ball_OnBallStopped);
    if (UiImage* image = tutorialImage.Get()) {
        image->enabled = false;
    }
}

void TutorialAnimation::OnStart() {
    mainCamera_ = GetEngine().render.MainCamera();
    if (UiImage* image = tutorialImage.Get()) {
        // The authored colour with zero alpha is what each cycle starts from, so the fade-in
        // begins from nothing.
        color_ = image->color;
        color_.a = 0;
    }
}

void TutorialAnimation::OnDestroy() {
    Ball::OnBallStopped.Unsubscribe(this, &TutorialAnimation::Ball_OnBallStopped);
    GetEngine().tweens.Kill(this);
}

void TutorialAnimation::Ball_OnBallStopped() {
    LevelManager* manager = LevelManager::Instance();
    // The started flag is set only once a sequence is scheduled, so a stop refused here for want
    // of a camera, manager or ball leaves a later stop free to try.
    if (isAnimationStarted_ || mainCamera_.Get() == nullptr || manager == nullptr ||
        manager->CurrentBall() == nullptr) {
        return;
    }
    // The first stop of a level comes before the camera's first follow step, so the ball is
    // projected when the start delay ends, with the camera behind it.
    GetEngine()
        .tweens.NewSequence()
        .AppendInterval(delayForStart)
        .AppendCallback([this] {
            // Must run before Mime, which takes startPosition_ by value.
            PlaceAtBall();
            Mime(startPosition_);
        })
        .SetId(this)
        .SetTarget(Life());
    isAnimationStarted_ = true;
}

void TutorialAnimation::PlaceAtBall() {
    UiImage* image = tutorialImage.Get();
    UiRect* rect = image ? image->Object().GetComponent<UiRect>() : nullptr;
    if (rect == nullptr) {
        return;
    }
    // The authored position is both the base and the fallback; only y is moved, so the picture
    // keeps its authored x.
    startPosition_ = rect->anchoredPosition;
    LevelManager* manager = LevelManager::Instance();
    Ball* ball = manager ? manager->CurrentBall() : nullptr;
    Camera* camera = mainCamera_.Get();
    if (ball != nullptr && camera != nullptr) {
        Vec3 s = camera->WorldToScreenPoint(ball->GetTransform().Position());
        // The screen height in the picture's own units: on a scaled canvas a pixel is not a
        // unit, so the pixel offset from where the pivot sits now is divided by the scale.
        UiPlacement placed = rect->Placement();
        float localScale = rect->GetTransform().LocalScale().y;
        // Dividing out the rect's own scale leaves the canvas scale. With placed.scale.y 1 and a
        // local scale of 0.5 that is 2 pixels a unit, so a ball 400 pixels above the pivot moves
        // the picture up 200 units, plus ballYOffset. A zero scale skips the move, offset
        // included.
        float pixelsPerUnit = localScale != 0 ? placed.scale.y / localScale : 0;
        if (pixelsPerUnit != 0) {
            startPosition_.y += (s.y - placed.origin.y) / pixelsPerUnit + ballYOffset;
        }
    }
    rect->anchoredPosition = startPosition_;
}

void TutorialAnimation::Mime(Vec2 p) {
    UiImage* image = tutorialImage.Get();
    UiRect* rect = image ? image->Object().GetComponent<UiRect>() : nullptr;
    if (rect == nullptr) {
        return;
    }
    image->color = color_;
    image->enabled = true;
    // The last cycle left this at 1; without the reset the pull would run from 1 to 1 and not move
    // the picture.
    pull_ = 0;
    TweenManager& tweens = GetEngine().tweens;

    Tween& press =
        TweenScale(tweens, *rect, {downScale, downScale}, downScaleAnimationInfo.duration)
            .SetEase(downScaleAnimationInfo.curve)
            .SetId(this);
    Tween& fadeIn = TweenAlpha(tweens, *image, 1, FADE_SECONDS);
    // From p.y 200 a distance of 150 takes the picture down to 50. The setter holds a bare rect
    // pointer, so the tween is bound to the rect's life.
    Tween& pull = tweens
                      .To([this] { return pull_; },
                          [this, rect, p](float value) {
                              pull_ = value;
                              rect->anchoredPosition = {p.x, p.y - yAnimationDistance * value};
                          },
                          1.0f, distanceAnimationInfo.duration)
                      .SetEase(distanceAnimationInfo.curve)
                      .SetId(this)
                      .SetTarget(rect->Life());
    Tween& release = TweenScale(tweens, *rect, {endScale, endScale}, endScaleAnimationInfo.duration)
                         .SetEase(endScaleAnimationInfo.curve)
                         .SetId(this);
    Tween& fadeOut = TweenAlpha(tweens, *image, 0, FADE_SECONDS);
    // The fades run alongside the scalings, so those steps last as long as the longer of their two
    // tweens; the pull runs alone between them.
    tweens.NewSequence()
        .Append(press)
        .Join(fadeIn)
        .Append(pull)
        .Append(release)
        .Join(fadeOut)
        .AppendCallback([this, p] { ResetAndWait(p); })
        .SetId(this)
        .SetTarget(Life());
}

void TutorialAnimation::ResetAndWait(Vec2 p) {
    UiImage* image = tutorialImage.Get();
    UiRect* rect = image ? image->Object().GetComponent<UiRect>() : nullptr;
    if (rect == nullptr) {
        return;
    }
    image->enabled = false;
    rect->anchoredPosition = p;
    // Undoes endScale, so that each later press starts from scale 1.
    rect->GetTransform().SetLocalScale({1, 1, 1});
    GetEngine()
        .tweens.NewSequence()
        .AppendInterval(delayBetweenAnimations)
        .AppendCallback([this, p] { Mime(p); })
        .SetId(this)
        .SetTarget(Life());
}

} // namespace rv

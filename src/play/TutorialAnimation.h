#pragma once
// The drag hint: a picture that mimes the shot gesture at the ball's height on the screen. It
// presses (scales and fades in), pulls straight down the screen, lets go (scales and fades
// out), waits and does it again, for as long as it exists. The first stop of the ball starts
// it; it is placed once, at the ball's screen height when the start delay ends.
//
// Scene fields: "tutorialImage" (the Image), "ballYOffset" (UI units added to the ball's
// screen height), "delayForStart", "delayBetweenAnimations" (seconds), "downScale",
// "downScaleAnimationInfo" (the press), "yAnimationDistance", "distanceAnimationInfo" (the
// pull, UI units), "endScale", "endScaleAnimationInfo" (the release).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"

namespace rv {

class Camera;
class UiImage;

class TutorialAnimation : public Component {
public:
    // Seconds of each fade, in at the press and out at the release.
    static constexpr float FADE_SECONDS = 0.3f;

    Handle<UiImage> tutorialImage;
    float ballYOffset = 0;
    float delayForStart = 0;
    float delayBetweenAnimations = 0;
    float downScale = 1;
    AnimationInfo downScaleAnimationInfo;
    float yAnimationDistance = 0;
    AnimationInfo distanceAnimationInfo;
    float endScale = 1;
    AnimationInfo endScaleAnimationInfo;

    bool IsAnimationStarted() const { return isAnimationStarted_; }
    // Where every mime starts, in the picture's anchored units.
    Vec2 StartPosition() const { return startPosition_; }

    void Ball_OnBallStopped();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    // Puts the picture at the current ball's screen height, once.
    void PlaceAtBall();
    void Mime(Vec2 p);
    void ResetAndWait(Vec2 p);

    Handle<Camera> mainCamera_;
    bool isAnimationStarted_ = false;
    Rgba color_{1, 1, 1, 0};
    Vec2 startPosition_{};
    float pull_ = 0;
};

} // namespace rv

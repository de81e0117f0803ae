/*
 * Turns drag events into the motion of the stick and the aim guide and, on release, into the
 * launch of the ball. Arm opens the gate once the ball has stopped and the camera has passed from
 * its glide to following. Aiming updates then place the stick, and a long enough release shuts the
 * gate and slides the stick in until Strike fires. The idle swing runs under CUE_ANIMATION_ID and
 * the slide under `this`, so either can be killed or queried without touching the other. Without a
 * ball from SetBall, drags move nothing.
 */
#include "play/Cue.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "play/Aim.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/CameraFollower.h"
#include "play/EffectHandler.h"

#include <cmath>

namespace rv {

void Cue::Load(FieldReader& reader) {
    reader.Read("zAnimationOffset", zAnimationOffset);
    reader.Read("animationDuration", animationDuration);
    reader.Read("animationCurve", animationCurve);
    reader.Read("hitEffect", hitEffect);
    reader.Read("ballOffset", ballOffset);
    reader.Read("shotOffset", shotOffset);
    reader.Read("shotCurve", shotCurve);
    reader.Read("time", time);
    reader.Read("maxOffset", maxOffset);
    reader.Read("cueStick", cueStick);
    reader.Read("cueYOffset", cueYOffset);
    reader.Read("forceCurve", forceCurve);
    reader.Read("animCurve", animCurve);
    reader.Read("aimBallOffset", aimBallOffset);
    reader.Read("aim", aim);
}

void Cue::OnCreate() {
    ShowStick(false);
    if (Aim* guide = aim.Get()) {
        guide->DisableAim();
    }
    lastCueAngle_ = 0;
    BallControll::OnAimingUpdate.Subscribe(this, &Cue::BallControll_OnAimingUpdate);
    BallControll::OnAimingEnded.Subscribe(this, &Cue::BallControll_OnAimingEnded);
    Ball::OnShot.Subscribe(this, &Cue::Ball_OnShot);
    Ball::OnBallStopped.Subscribe(this, &Cue::Ball_OnBallStopped);
    CameraFollower::OnCameraStateChanged.Subscribe(this, &Cue::CameraFollower_OnCameraStateChanged);
    LevelManager::OnLevelStarted.Subscribe(this, &Cue::LevelManager_OnLevelStarted);
    LevelManager::OnLevelEnded.Subscribe(this, &Cue::LevelManager_OnLevelEnded);
}

void Cue::OnDestroy() {
    Deinitialize();
}

// The events are static and can outlive this object, so each subscription made in OnCreate needs
// its twin here, or a dead cue would be called. Both ids are killed because the slide and the idle
// swing are registered separately.
void Cue::Deinitialize() {
    BallControll::OnAimingUpdate.Unsubscribe(this, &Cue::BallControll_OnAimingUpdate);
    BallControll::OnAimingEnded.Unsubscribe(this, &Cue::BallControll_OnAimingEnded);
    Ball::OnShot.Unsubscribe(this, &Cue::Ball_OnShot);
    Ball::OnBallStopped.Unsubscribe(this, &Cue::Ball_OnBallStopped);
    CameraFollower::OnCameraStateChanged.Unsubscribe(this,
                                                     &Cue::CameraFollower_OnCameraStateChanged);
    LevelManager::OnLevelStarted.Unsubscribe(this, &Cue::LevelManager_OnLevelStarted);
    LevelManager::OnLevelEnded.Unsubscribe(this, &Cue::LevelManager_OnLevelEnded);
    TweenManager& tweens = GetEngine().tweens;
    tweens.Kill(this);
    tweens.Kill(CUE_ANIMATION_ID);
}

// The idle swing is left running: it looks the ball up on each step and so moves over to the new
// one.
void Cue::SetBall(Ball* ball) {
    currentBall_ = ball;
    // A strike in progress belongs to the old ball.
    GetEngine().tweens.Kill(this);
}

Ball* Cue::CurrentBall() const {
    return currentBall_.Get();
}

void Cue::ShowStick(bool shown) {
    if (GameObject* stick = cueStick.Get()) {
        stick->SetActive(shown);
    }
}

void Cue::RotateCueOnAngle(float angle, Vec3 ballPosition, float zOffset) {
    GameObject* stick = cueStick.Get();
    if (stick == nullptr) {
        return;
    }
    float radians = angle * DEG_TO_RAD;
    // The shot runs along (sin, cos) of the angle in the x-z plane, so subtracting it puts the
    // stick behind the ball. At angle 90 and offset 2 the stick stands at x - 2, and the yaw below
    // is atan2(-2, 0) = -90, plus 180 = 90.
    Vec3 place{ballPosition.x - zOffset * std::sin(radians), 0,
               ballPosition.z - zOffset * std::cos(radians)};
    Ball* ball = currentBall_.Get();
    place.y = (ball ? ball->GetTransform().Position().y : ballPosition.y) + cueYOffset;
    Transform& t = stick->transform;
    t.SetPosition(place);
    // Points from the stick toward the ball; equals the angle for a positive offset.
    float yaw = std::atan2(place.x - ballPosition.x, place.z - ballPosition.z) * RAD_TO_DEG + 180;
    Vec3 euler = t.EulerAngles();
    t.SetEulerAngles({euler.x, yaw, euler.z});
}

// Returns before touching a running swing when the level flag is off or the ball or stick is
// missing. The angle is captured by value, so a swing keeps its line until it is restarted.
void Cue::StartAnimation(bool isSetToDefault) {
    if (!isAnimationAvailable_) {
        return;
    }
    Ball* ball = currentBall_.Get();
    GameObject* stick = cueStick.Get();
    if (ball == nullptr || stick == nullptr) {
        return;
    }
    float angle = isSetToDefault ? 0 : lastCueAngle_;
    RotateCueOnAngle(angle, ball->GetTransform().Position(), ballOffset);
    TweenManager& tweens = GetEngine().tweens;
    // One idle swing at a time: a second arming restarts it instead of stacking another.
    tweens.Kill(CUE_ANIMATION_ID);
    // The tween starts from this value, so a leftover from the killed swing would shorten the new
    // one. With ballOffset 1 and zAnimationOffset 0.5 the stick travels between 1 and 1.5 behind
    // the ball.
    idleValue_ = 0;
    tweens
        .To([this] { return idleValue_; },
            [this, angle](float value) {
                idleValue_ = value;
                if (Ball* b = currentBall_.Get()) {
                    RotateCueOnAngle(angle, b->GetTransform().Position(),
                                     ballOffset + zAnimationOffset * value);
                }
            },
            1.0f, animationDuration)
        .SetEase(animationCurve)
        .SetLoops(-1, LoopType::Yoyo)
        .SetId(CUE_ANIMATION_ID)
        .SetTarget(stick->Life());
}

void Cue::StopAnimation() {
    GetEngine().tweens.Kill(CUE_ANIMATION_ID);
}

void Cue::Arm() {
    isAimingAvailable_ = true;
    ShowStick(true);
    StartAnimation(true);
}

void Cue::BallControll_OnAimingUpdate(float angle, float forceCoefficient, bool isShotAvailable) {
    // Worked out ahead of the gate, so AimCoefficient() follows the drag even when the update is
    // refused below.
    float strength = forceCurve.Evaluate(forceCoefficient);
    aimCoefficient_ = animCurve.Evaluate(strength);
    Ball* ball = currentBall_.Get();
    if (ball == nullptr || !isAimingAvailable_) {
        return;
    }
    GetEngine().tweens.Kill(this);
    StopAnimation();
    OnGameStart.Raise();
    if (angle < 0) {
        angle += 360;
    }
    Vec3 b = ball->GetTransform().Position();
    // The clamp keeps the stick within maxOffset even if the curve overshoots: strength 1.2 draws
    // back no further than 1.
    float drawBack = maxOffset * Clamp01(strength);
    float radians = angle * DEG_TO_RAD;
    Aim* guide = aim.Get();
    if (guide != nullptr) {
        guide->GetTransform().SetPosition({b.x + aimBallOffset * std::sin(radians), b.y,
                                           b.z + aimBallOffset * std::cos(radians)});
        guide->ChangeLength(aimCoefficient_);
    }
    RotateCueOnAngle(angle, b, ballOffset + drawBack);
    if (guide != nullptr) {
        Transform& t = guide->GetTransform();
        Vec3 toBall = b - t.Position();
        // With aimBallOffset 0 the guide sits on the ball and there is no direction to look along,
        // so its rotation is left alone.
        if (toBall.SqrLength() > 0) {
            t.SetRotation(Quat::LookRotation(toBall));
        }
    }
    lastCueAngle_ = angle;
    if (isShotAvailable) {
        ShowStick(true);
    } else if (guide != nullptr) {
        guide->DisableAim();
    }
}

void Cue::BallControll_OnAimingEnded(float angle, float forceCoefficient, bool isShotAvailable) {
    float strength = forceCurve.Evaluate(forceCoefficient);
    Aim* guide = aim.Get();
    // This path leaves the gate open, so the player can drag again at once.
    if (!isShotAvailable && isAimingAvailable_) {
        // Too short to shoot: back to the idle swing at the last aimed angle.
        if (guide != nullptr) {
            guide->DisableAim();
        }
        StartAnimation(false);
        return;
    }
    Ball* ball = currentBall_.Get();
    GameObject* stick = cueStick.Get();
    if (ball == nullptr || !isAimingAvailable_) {
        return;
    }
    if (guide != nullptr) {
        guide->DisableAim();
    }
    TweenManager& tweens = GetEngine().tweens;
    if (tweens.IsTweening(CUE_ANIMATION_ID)) {
        // Every drag step fell in the dead zone, so the stick still idles at another angle:
        // it is put on the release's line first, so that the slide and the launch agree.
        StopAnimation();
        float drawBack = maxOffset * Clamp01(strength);
        RotateCueOnAngle(angle < 0 ? angle + 360 : angle, ball->GetTransform().Position(),
                         ballOffset + drawBack);
    }
    if (stick != nullptr) {
        Vec3 b = ball->GetTransform().Position();
        // The slide follows the stick's own yaw, so it runs straight along the line the stick
        // shows. Yaw 90 and shotOffset 0.5 end it at x - 0.5, at the height the stick already has.
        float h = stick->transform.EulerAngles().y * DEG_TO_RAD;
        Vec3 target{b.x - shotOffset * std::sin(h), stick->transform.Position().y,
                    b.z - shotOffset * std::cos(h)};
        // The id lets SetBall cancel the slide before it strikes and lets Ball_OnBallStopped see
        // that one is under way.
        tweens.Move(stick->transform, target, time)
            .SetEase(shotCurve)
            .SetId(this)
            .OnComplete([this, angle, strength] { Strike(angle, strength); });
    } else {
        // Without a stick there is nothing to slide; the strike lands at once.
        Strike(angle, strength);
    }
    // Shut until the next Arm, so further drag updates cannot kill the slide.
    isAimingAvailable_ = false;
}

// Looks the ball up again, since it may be gone by the end of the slide. The effect is placed
// before the launch, at the spot where the ball was hit.
void Cue::Strike(float angle, float strength) {
    Ball* ball = currentBall_.Get();
    if (ball == nullptr) {
        return;
    }
    Engine& engine = GetEngine();
    GameObject* effect = GetScene().Copy(hitEffect, ball->GetTransform().Position(), Quat{});
    if (EffectHandler* handler = effect ? effect->GetComponent<EffectHandler>() : nullptr) {
        handler->PlayEffect(HIT_EFFECT_SECONDS);
    }
    ball->Shot(angle, strength);
    engine.haptics.HeavyImpact();
    engine.vibration.Vibrate(STRIKE_VIBRATION_MILLISECONDS);
}

void Cue::Ball_OnShot() {
    ShowStick(false);
}

// Pairs with CameraFollower_OnCameraStateChanged, whose stored states it reads, so that arming
// works whether the stop or the camera change comes last.
void Cue::Ball_OnBallStopped() {
    isBallStopped_ = true;
    // A ball that settles while the strike slides toward it must not re-arm the cue: the
    // strike would leave it armed behind a rolling ball.
    if (lastCameraState_ == CameraState::PrepareShot &&
        currentCameraState_ == CameraState::Follow && !GetEngine().tweens.IsTweening(this)) {
        Arm();
    }
}

void Cue::CameraFollower_OnCameraStateChanged(CameraState lastState, CameraState currentState) {
    if (lastState == CameraState::PrepareShot && currentState == CameraState::Follow &&
        isBallStopped_) {
        Arm();
    }
    // Stored even when Arm was skipped: if the camera settles before any stop has been seen, the
    // later stop finds PrepareShot and Follow here and arms then.
    lastCameraState_ = lastState;
    currentCameraState_ = currentState;
}

void Cue::LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& /*levels*/,
                                      int /*levelNumber*/) {
    isAnimationAvailable_ = true;
}

// After a completed level StartAnimation declines until the next level starts; after a lost one
// the cue may still swing.
void Cue::LevelManager_OnLevelEnded(bool isLevelComplete) {
    isAnimationAvailable_ = !isLevelComplete;
}

} // namespace rv

#pragma once
// The visible half of a shot, and the gate on the drag input. Once the ball is at rest and the
// camera has settled behind it, the stick shows behind the ball and idles back and forth;
// while the player drags it swings to the aim angle and draws back with the strength, and the
// aim guide grows; on release it slides to the ball and the strike launches it.
//
// Scene fields: "zAnimationOffset", "animationDuration", "animationCurve" (idle swing: extra
// distance, seconds one way, ease), "hitEffect" (strike effect template), "ballOffset" (stick
// distance behind the ball's centre), "shotOffset" (where the strike slide ends), "shotCurve",
// "time" (ease and seconds of the slide), "maxOffset" (extra draw-back at full strength),
// "cueStick" (the stick's node), "cueYOffset" (stick height above the ball's centre),
// "forceCurve" (drag coefficient to shot strength), "animCurve" (strength to guide length),
// "aimBallOffset" (guide origin in front of the ball), "aim" (the Aim guide). Distances in
// world units, angles in degrees.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"
#include "play/CameraState.h"

#include <vector>

namespace rv {

class Aim;
class Ball;
class Level;

class Cue : public Component {
public:
    static constexpr const char* CUE_ANIMATION_ID = "cue_animation_id";
    // Seconds the strike effect lives.
    static constexpr float HIT_EFFECT_SECONDS = 3;
    static constexpr int STRIKE_VIBRATION_MILLISECONDS = 10;

    // Raised on every accepted aiming update, before the stick and the guide move.
    static inline Event<> OnGameStart{"OnGameStart"};

    float zAnimationOffset = 0;
    float animationDuration = 1;
    EaseCurve animationCurve = EaseCurve::Linear();
    TemplateRef hitEffect;
    float ballOffset = 0;
    float shotOffset = 0;
    EaseCurve shotCurve = EaseCurve::Linear();
    float time = 0;
    float maxOffset = 0;
    Handle<GameObject> cueStick;
    float cueYOffset = 0;
    EaseCurve forceCurve = EaseCurve::Linear();
    EaseCurve animCurve = EaseCurve::Linear();
    float aimBallOffset = 0;
    Handle<Aim> aim;

    // The ball to strike; cancels a strike in progress.
    void SetBall(Ball* ball);
    // Drops every subscription and stops every tween of the cue; safe to call twice.
    void Deinitialize();

    // Places the stick zOffset behind the ball, opposite the shot direction of `angle`, turned
    // to point along the shot.
    void RotateCueOnAngle(float angle, Vec3 ballPosition, float zOffset);
    // The idle swing, at angle 0 or at the last aimed angle.
    void StartAnimation(bool isSetToDefault);
    void StopAnimation();

    bool IsAimingAvailable() const { return isAimingAvailable_; }
    bool IsAnimationAvailable() const { return isAnimationAvailable_; }
    bool IsBallStopped() const { return isBallStopped_; }
    float LastCueAngle() const { return lastCueAngle_; }
    float AimCoefficient() const { return aimCoefficient_; }
    Ball* CurrentBall() const;

    void BallControll_OnAimingUpdate(float angle, float forceCoefficient, bool isShotAvailable);
    void BallControll_OnAimingEnded(float angle, float forceCoefficient, bool isShotAvailable);
    void Ball_OnShot();
    void Ball_OnBallStopped();
    void CameraFollower_OnCameraStateChanged(CameraState lastState, CameraState currentState);
    void LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& levels, int levelNumber);
    void LevelManager_OnLevelEnded(bool isLevelComplete);

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Arm();
    void ShowStick(bool shown);
    void Strike(float angle, float strength);

    bool isAimingAvailable_ = false;
    CameraState lastCameraState_ = CameraState::None;
    CameraState currentCameraState_ = CameraState::None;
    bool isBallStopped_ = false;
    Handle<Ball> currentBall_;
    float lastCueAngle_ = 0;
    float aimCoefficient_ = 0;
    bool isAnimationAvailable_ = false;
    // The idle swing's progress, 0..1.
    float idleValue_ = 0;
};

} // namespace rv

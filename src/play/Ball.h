#pragma once
// The player's ball: launched by the cue, announces shots and stops, carries a looping trail
// and ticks the haptics when it knocks against the cue, cushions and a few table objects.
//
// Scene fields: "body" (Rigidbody), "maxForce", "minForce" (launch speed in units per second
// at full and zero strength), "defaultTrailTemplate", "fireTrail" (effect templates),
// "trailAnchor" (node the trail copies hang under), "minimumStagesForFire" (default 3),
// "destroyAnimation" ({"duration", "curve"} of the shrink-away).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"

namespace rv {

class EffectHandler;
class GameObject;
class Rigidbody;

class Ball : public Component {
public:
    // Raised at the end of a shot, after the new velocity is set.
    static inline Event<> OnShot{"OnShot"};
    // Raised when the ball passes from moving, or from just made, to rest.
    static inline Event<> OnBallStopped{"OnBallStopped"};

    Handle<Rigidbody> body;
    float maxForce = 0;
    float minForce = 0;
    TemplateRef defaultTrailTemplate;
    TemplateRef fireTrail;
    Handle<GameObject> trailAnchor;
    int minimumStagesForFire = 3;
    AnimationInfo destroyAnimation;
    // Set on every frame at rest, cleared by a shot.
    bool isShotAvailable = false;

    Rigidbody* Body() const;

    // Puts the ball on a start point at rest; the last stage of a long level gets the fire
    // trail. currentLevelCount is 1-based.
    void SetStartPosition(Vec3 position, int currentLevelCount, int inStageLevelsCount);
    // angle in degrees (0 is +z, positive toward +x); coefficient is the strength, 0..1.
    void Shot(float angle, float coefficient);
    // Freezes the ball and shrinks it away, then destroys it.
    void DestroyBall();

    bool IsStopped() const { return isStopped_; }
    EffectHandler* CurrentTrail() const;

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnContactBegin(const Contact& contact) override;

private:
    void ChangeTrail(bool isFire);

    bool isStopped_ = false;
    Handle<EffectHandler> currentTrail_;
    // The trail copy itself, so that a copy without a handler is still removed.
    Handle<GameObject> currentTrailObject_;
};

} // namespace rv

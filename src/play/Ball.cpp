/*
 * Moves the ball by writing its rigidbody's velocity and watches that velocity to learn when it
 * has come to rest. A shot is accepted only while isShotAvailable is set; Shot clears the flag and
 * OnUpdate sets it again on a resting frame. The trail is a separate copied object, replaced as a
 * whole when its kind changes. Removal runs through a tween registered under this component, which
 * OnDestroy cancels.
 */
#include "play/Ball.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "play/EffectHandler.h"

#include <cmath>
#include <string_view>

namespace rv {

namespace {

constexpr int CONTACT_VIBRATION_MILLISECONDS = 4;

// The comparison is exact and case-sensitive: "Border" counts, "border" does not.
bool GivesContactFeedback(std::string_view tag) {
    for (std::string_view t : {"cue", "triangle", "redBall", "Border"}) {
        if (tag == t) {
            return true;
        }
    }
    return false;
}

} // namespace

void Ball::Load(FieldReader& reader) {
    reader.Read("body", body);
    reader.Read("maxForce", maxForce);
    reader.Read("minForce", minForce);
    reader.ReadCopiedOnCreate("defaultTrailTemplate", defaultTrailTemplate);
    reader.Read("fireTrail", fireTrail);
    reader.Read("trailAnchor", trailAnchor);
    reader.Read("minimumStagesForFire", minimumStagesForFire);
    reader.Read("destroyAnimation", destroyAnimation);
}

Rigidbody* Ball::Body() const {
    return body.Get();
}

EffectHandler* Ball::CurrentTrail() const {
    return currentTrail_.Get();
}

void Ball::OnCreate() {
    isStopped_ = false;
    ChangeTrail(false);
}

void Ball::OnStart() {
    isShotAvailable = false;
}

void Ball::OnUpdate() {
    Rigidbody* rb = body.Get();
    if (rb == nullptr) {
        return;
    }
    // Only a sleeping body reads exactly zero; no threshold, so a creeping ball still moves.
    if (Approximately(rb->Velocity().Length(), 0)) {
        // isStopped_ limits the event to one per rest, however many frames the ball lies still.
        if (!isStopped_) {
            OnBallStopped.Raise();
            isStopped_ = true;
        }
        isShotAvailable = true;
    } else {
        isStopped_ = false;
    }
}

void Ball::SetStartPosition(Vec3 position, int currentLevelCount, int inStageLevelsCount) {
    GetTransform().SetPosition(position);
    if (Rigidbody* rb = body.Get()) {
        // Clears motion left from before the move, which would otherwise carry the ball off its
        // start point.
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        rb->SetRotation({});
    }
    // The jump must leave no streak across the table.
    if (EffectHandler* trail = currentTrail_.Get()) {
        trail->Clear();
    }
    // With a minimum of 3, stage 3 of 3 gets the fire trail, while stage 2 of 2 does not. The
    // trail then stays for this ball's life, as only OnCreate asks for the default one.
    if (currentLevelCount == inStageLevelsCount && currentLevelCount >= minimumStagesForFire) {
        ChangeTrail(true);
    }
}

void Ball::Shot(float angle, float coefficient) {
    if (!isShotAvailable) {
        return;
    }
    isShotAvailable = false;
    // With minForce 5 and maxForce 25, a coefficient of 0.5 launches at 15; values outside 0..1
    // are clamped to the ends.
    float speed = minForce + (maxForce - minForce) * Clamp01(coefficient);
    // Wrapped first, so that -30 and 330 give the very same direction.
    float radians = WrapDegrees(angle) * DEG_TO_RAD;
    Vec3 direction = Vec3{std::sin(radians), 0, std::cos(radians)}.Normalized();
    // Replaced outright: mass plays no part and any vertical speed is dropped.
    if (Rigidbody* rb = body.Get()) {
        rb->SetVelocity(direction * speed);
    }
    OnShot.Raise();
}

void Ball::DestroyBall() {
    // A kinematic body is no longer driven by forces or collisions, so the ball stays put while it
    // shrinks.
    if (Rigidbody* rb = body.Get()) {
        rb->SetKinematic(true);
    }
    GetEngine()
        .tweens.Scale(GetTransform(), Vec3{0, 0, 0}, destroyAnimation.duration)
        .SetEase(destroyAnimation.curve)
        .SetId(this)
        .OnComplete([this] { GetScene().Destroy(&Object()); });
}

void Ball::OnDestroy() {
    // The shrink tween's completion captures this, so it must not outlive the component.
    GetEngine().tweens.Kill(this);
}

void Ball::OnContactBegin(const Contact& contact) {
    if (contact.other == nullptr || !GivesContactFeedback(contact.other->tag)) {
        return;
    }
    Engine& engine = GetEngine();
    engine.haptics.LightImpact();
    engine.vibration.Vibrate(CONTACT_VIBRATION_MILLISECONDS);
}

void Ball::ChangeTrail(bool isFire) {
    if (GameObject* old = currentTrailObject_.Get()) {
        GetScene().Destroy(old);
    }
    // Both handles are emptied before copying, so a failed copy leaves the ball with no trail
    // rather than a reference to the old one.
    currentTrail_.Reset();
    currentTrailObject_.Reset();
    // Without an anchor the trail hangs under the ball itself, so it still follows it.
    GameObject* anchor = trailAnchor.Get();
    Transform& parent = anchor ? anchor->transform : GetTransform();
    GameObject* copy = GetScene().Copy(isFire ? fireTrail : defaultTrailTemplate, &parent);
    if (copy == nullptr) {
        return;
    }
    currentTrailObject_ = copy;
    currentTrail_ = copy->GetComponent<EffectHandler>();
    if (EffectHandler* trail = currentTrail_.Get()) {
        trail->PlayLoopingEffect(true);
    }
}

} // namespace rv

/*
 * Pushes the ball inside a trigger zone towards magnetPoint. Entering stores the ball and starts a
 * tween that ramps the strength, each update applies that strength as a force, and leaving clears
 * the ball and resets the ramp. The ramp runs in the tween manager under this component's id, so
 * exit and destruction stop it by that id.
 */
#include "table/HoleMagnet.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"

namespace rv {

void HoleMagnet::Load(FieldReader& reader) {
    reader.Read("magnetCoefficientDuration", magnetCoefficientDuration);
    reader.Read("magnetCoefficient", magnetCoefficient);
    reader.Read("endMagnetCoefficient", endMagnetCoefficient);
    reader.Read("magnetCoefficientCurve", magnetCoefficientCurve);
    reader.Read("magnetPoint", magnetPoint);
}

// Null while no ball is held; HoleGlow polls this every update to light its ring.
Ball* HoleMagnet::TrackedBall() const {
    return ball_.Get();
}

void HoleMagnet::OnTriggerEnter(const TriggerContact& contact) {
    // Anything entering replaces the tracked ball; only the ball itself restarts the ramp.
    ball_ = contact.other ? contact.other->GetComponent<Ball>() : nullptr;
    if (!ball_) {
        return;
    }
    // The ramp reads its start from this field, so the entry strength is set first. On a linear
    // curve from 2 to 6 over 2 seconds, an axis stands at 4 after 1 second.
    currentMagnetCoefficient_ = magnetCoefficient;
    GetEngine()
        .tweens
        .To([this] { return currentMagnetCoefficient_; },
            [this](Vec3 v) { currentMagnetCoefficient_ = v; }, endMagnetCoefficient,
            magnetCoefficientDuration)
        .SetEase(magnetCoefficientCurve)
        .SetId(this)
        .SetTarget(Life());
}

void HoleMagnet::OnTriggerExit(const TriggerContact& contact) {
    Ball* leaving = contact.other ? contact.other->GetComponent<Ball>() : nullptr;
    // Another object leaving gives null or a different ball, and must not end the pull on the
    // tracked one.
    if (leaving != ball_.Get()) {
        return;
    }
    ball_.Reset();
    // A ramp left running would write over the strength reset on the next line.
    GetEngine().tweens.Kill(this);
    currentMagnetCoefficient_ = magnetCoefficient;
}

void HoleMagnet::OnUpdate() {
    Ball* tracked = ball_.Get();
    GameObject* point = magnetPoint.Get();
    if (tracked == nullptr || point == nullptr) {
        return;
    }
    Rigidbody* rb = tracked->Body();
    if (rb == nullptr) {
        return;
    }
    // Normalized, so distance does not change the strength. Direction (0.6, 0, 0.8) with
    // coefficient (10, 0, 5) over 0.02 seconds gives (0.12, 0, 0.08); unequal axes bend the push
    // away from the straight line.
    Vec3 direction =
        (point->transform.Position() - tracked->GetTransform().Position()).Normalized();
    // Once per rendered frame, scaled by its length, not per physics step.
    Vec3 force = Vec3::Scale(currentMagnetCoefficient_, direction) * GetEngine().clock.DeltaTime();
    rb->AddForce(force);
}

void HoleMagnet::OnDestroy() {
    GetEngine().tweens.Kill(this);
}

} // namespace rv

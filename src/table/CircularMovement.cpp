/*
 * Moves a rigid body on a horizontal circle: tweens drive two numbers, the fraction of the
 * revolution and the radius, and Step turns them into a position. OnCreate finds the starting
 * angle, starts the endless tweens and takes the first step; each update steps again until
 * canMove_ is cleared by the ball's contact. The tweens' lambdas hold this object, so they carry
 * it as their id and OnDestroy kills them by it.
 */
#include "table/CircularMovement.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "table/ContactParties.h"

#include <cmath>

namespace rv {

void CircularMovement::Load(FieldReader& reader) {
    reader.Read("center", center);
    reader.Read("radius", radius);
    reader.Read("useDynamicRadius", useDynamicRadius);
    reader.Read("maxRadius", maxRadius);
    reader.Read("maxRadiusDuration", maxRadiusDuration);
    reader.Read("maxRadiusCurve", maxRadiusCurve);
    reader.Read("angleDuration", angleDuration);
    reader.Read("angleCurve", angleCurve);
    reader.Read("isNeedRotate", isNeedRotate);
    reader.Read("isStopAfterCollision", isStopAfterCollision);
    reader.Read("useBeginPosition", useBeginPosition);
}

float CircularMovement::GetXOffset(float angle, float radius, Vec3 center) {
    return center.x + std::cos(angle * DEG_TO_RAD) * radius;
}

float CircularMovement::GetZOffset(float angle, float radius, Vec3 center) {
    return center.z + std::sin(angle * DEG_TO_RAD) * radius;
}

void CircularMovement::AddPeriods(std::vector<float>& periods) const {
    periods.push_back(angleDuration);
    if (useDynamicRadius) {
        // The radius swings out and back, so it repeats after two half-swings: a duration of 1.5 s
        // gives a period of 3 s.
        periods.push_back(2 * maxRadiusDuration);
    }
}

void CircularMovement::OnCreate() {
    movedRigidbody_ = Object().GetComponent<Rigidbody>();

    angleOffset_ = 0;
    if (useBeginPosition) {
        if (GameObject* c = center.Get()) {
            Vec3 p = GetTransform().Position();
            Vec3 o = c->transform.Position();
            // Measured from +x towards +z to match GetXOffset and GetZOffset: a body 2 units along
            // +z from the centre gets atan2(2, 0), or 90 degrees. Only the angle is kept; the
            // distance comes from the radius fields.
            angleOffset_ = std::atan2(p.z - o.z, p.x - o.x) * RAD_TO_DEG;
        }
    }

    currentAngleFactor_ = 0;
    canMove_ = true;
    TweenManager& tweens = GetEngine().tweens;
    // The factor restarts from 0 after reaching 1. With a curve that ends at 1 this does not show,
    // because 360 degrees and 0 are the same point.
    tweens
        .To([this] { return currentAngleFactor_; }, [this](float f) { currentAngleFactor_ = f; },
            1.0f, angleDuration)
        .SetEase(angleCurve)
        .SetLoops(-1, LoopType::Restart)
        .SetId(this);

    // Set before the tween below is made, so that its getter gives the inner radius as the start
    // of the swing.
    currentRadius_ = radius;
    if (useDynamicRadius) {
        tweens
            .To([this] { return currentRadius_; }, [this](float r) { currentRadius_ = r; },
                maxRadius, maxRadiusDuration)
            .SetEase(maxRadiusCurve)
            .SetLoops(-1, LoopType::Yoyo)
            .SetId(this);
    }

    // On the circle before the first frame is drawn.
    Step();
}

void CircularMovement::OnUpdate() {
    Step();
}

void CircularMovement::Step() {
    Rigidbody* body = movedRigidbody_.Get();
    GameObject* c = center.Get();
    if (!canMove_ || body == nullptr || c == nullptr) {
        return;
    }
    // The height is the body's own, so the centre's height has no effect on the path.
    float y = body->Position().y;
    Vec3 e = GetTransform().EulerAngles();
    float a = CurrentAngle();
    Vec3 o = c->transform.Position();
    // With the centre at x 1, z 3, a radius of 2 and an angle of 90 degrees, the target is x 1, z
    // 5.
    float x = GetXOffset(a, currentRadius_, o);
    float z = GetZOffset(a, currentRadius_, o);
    if (isNeedRotate) {
        // Yaw turns +z toward +x, the circle angle +x toward +z: minus keeps one side inward.
        body->MoveRotation(Quat::Euler(e.x, -a, e.z));
    }
    body->MovePosition({x, y, z});
}

void CircularMovement::OnDestroy() {
    GetEngine().tweens.Kill(this);
}

// Looks for the Ball on the object that owns the other body, whereas OnTriggerEnter looks on the
// collider's own object. This stop does not depend on isStopAfterCollision.
void CircularMovement::OnContactBegin(const Contact& contact) {
    // Stops for good; the tweens run on unseen.
    if (canMove_ && BallOf(OtherBodyObject(contact)) != nullptr) {
        canMove_ = false;
    }
}

void CircularMovement::OnTriggerEnter(const TriggerContact& trigger) {
    if (!isStopAfterCollision || BallOf(OtherColliderObject(trigger)) == nullptr) {
        return;
    }
    if (Rigidbody* body = movedRigidbody_.Get()) {
        // Both calls are needed for free motion: a kinematic body ignores forces, and remaining
        // constraints would still lock their axes.
        body->SetKinematic(false);
        body->ClearConstraints();
    }
}

} // namespace rv

#pragma once
// Sends a body round a centre point through kinematic moves, so that it still pushes the ball.
// The ball touching the body stops it for good; with isStopAfterCollision the ball entering
// its trigger volume also releases it to free physics.
// Scene fields: the public members below, by name (curves as EaseCurve, points as objects).

#include "platform/core/Component.h"
#include "platform/math/EaseCurve.h"

#include <vector>

namespace rv {

class CircularMovement : public Component {
public:
    // Centre of the circle; its world position is read every frame.
    Handle<GameObject> center;
    float radius = 1; // world units; the inner end of the swing with a dynamic radius
    bool useDynamicRadius = false;
    float maxRadius = 1;         // world units
    float maxRadiusDuration = 1; // seconds, one half-swing
    EaseCurve maxRadiusCurve = EaseCurve::Linear();
    float angleDuration = 1; // seconds, one revolution
    EaseCurve angleCurve = EaseCurve::Linear();
    // Turn the body about the vertical axis with its angle on the circle.
    bool isNeedRotate = false;
    bool isStopAfterCollision = false;
    // Start at the authored angle; otherwise at angle 0 (the +x side).
    bool useBeginPosition = true;

    // Degrees from the +x axis towards +z.
    float CurrentAngle() const { return currentAngleFactor_ * 360 + angleOffset_; }
    static float GetXOffset(float angle, float radius, Vec3 center);
    static float GetZOffset(float angle, float radius, Vec3 center);

    bool CanMove() const { return canMove_; }
    // Adds the seconds after which the circling repeats itself: one revolution, and one full
    // swing of the radius when it swings.
    void AddPeriods(std::vector<float>& periods) const;
    float CurrentRadius() const { return currentRadius_; }

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnContactBegin(const Contact& contact) override;
    void OnTriggerEnter(const TriggerContact& trigger) override;

private:
    void Step();

    bool canMove_ = false;
    float currentAngleFactor_ = 0; // 0..1 through the current revolution
    float currentRadius_ = 0;
    Handle<Rigidbody> movedRigidbody_;
    float angleOffset_ = 0; // degrees
};

} // namespace rv

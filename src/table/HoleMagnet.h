#pragma once
// The pull zone around a pocket: while the player's ball is inside, it is pushed towards a
// point with a per-axis strength that ramps from an entry value to an end value.
//
// Scene fields: "magnetCoefficientDuration" (seconds of the ramp), "magnetCoefficient" (strength
// on entry), "endMagnetCoefficient" (strength at the end of the ramp), "magnetCoefficientCurve"
// (shape of the ramp), "magnetPoint" (the node pulled towards).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"

namespace rv {

class Ball;
class GameObject;

class HoleMagnet : public Component {
public:
    float magnetCoefficientDuration = 0;
    Vec3 magnetCoefficient{};
    Vec3 endMagnetCoefficient{};
    EaseCurve magnetCoefficientCurve = EaseCurve::Linear();
    Handle<GameObject> magnetPoint;

    Ball* TrackedBall() const;
    Vec3 CurrentMagnetCoefficient() const { return currentMagnetCoefficient_; }

    void Load(FieldReader& reader) override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(const TriggerContact& contact) override;
    void OnTriggerExit(const TriggerContact& contact) override;

private:
    Handle<Ball> ball_;
    Vec3 currentMagnetCoefficient_{};
};

} // namespace rv

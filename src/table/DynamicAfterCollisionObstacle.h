#pragma once
// A body that rests frozen until the ball enters its trigger volume, then moves freely.
// Needs a Rigidbody on its object and a trigger collider reporting to it.

#include "platform/core/Component.h"

namespace rv {

class DynamicAfterCollisionObstacle : public Component {
public:
    // True once the ball has woken the body.
    bool IsTriggerCollision() const { return isTriggerCollision_; }

    void OnCreate() override;
    void OnTriggerEnter(const TriggerContact& trigger) override;

private:
    bool isTriggerCollision_ = false;
    Handle<Rigidbody> rigidbody_;
};

} // namespace rv

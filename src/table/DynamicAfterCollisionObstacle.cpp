/*
 * Makes the body kinematic on creation and, at the ball's first trigger entry, hands it to physics
 * with its constraints cleared; the flag turns later entries into no-ops.
 */
#include "table/DynamicAfterCollisionObstacle.h"

#include "table/ContactParties.h"

namespace rv {

void DynamicAfterCollisionObstacle::OnCreate() {
    rigidbody_ = Object().GetComponent<Rigidbody>();
    if (Rigidbody* body = rigidbody_.Get()) {
        body->SetKinematic(true);
    }
}

void DynamicAfterCollisionObstacle::OnTriggerEnter(const TriggerContact& trigger) {
    if (isTriggerCollision_ || BallOf(OtherColliderObject(trigger)) == nullptr) {
        return;
    }
    isTriggerCollision_ = true;
    if (Rigidbody* body = rigidbody_.Get()) {
        body->SetKinematic(false);
        body->ClearConstraints();
    }
}

} // namespace rv

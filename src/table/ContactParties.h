#pragma once
// Which object of a contact or trigger entry an obstacle tests, and whether it is the ball.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"

namespace rv {

// The object that owns the other rigid body, or its collider when it has none.
inline GameObject* OtherBodyObject(const Contact& contact) {
    if (contact.otherBody != nullptr) {
        return &contact.otherBody->Object();
    }
    if (contact.otherCollider != nullptr) {
        return &contact.otherCollider->Object();
    }
    return contact.other;
}

inline GameObject* OtherColliderObject(const Contact& contact) {
    return contact.otherCollider != nullptr ? &contact.otherCollider->Object() : contact.other;
}

inline GameObject* OtherColliderObject(const TriggerContact& trigger) {
    return trigger.otherCollider != nullptr ? &trigger.otherCollider->Object() : trigger.other;
}

inline Ball* BallOf(const GameObject* object) {
    return object != nullptr ? object->GetComponent<Ball>() : nullptr;
}

} // namespace rv

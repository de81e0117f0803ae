#include "table/BounceObstacle.h"

#include "platform/core/FieldReader.h"
#include "table/ContactParties.h"

namespace rv {

void BounceObstacle::Load(FieldReader& reader) {
    reader.Read("velocityCoefficient", velocityCoefficient);
}

void BounceObstacle::OnContactBegin(const Contact& contact) {
    Ball* ball = BallOf(OtherColliderObject(contact));
    Rigidbody* body = ball != nullptr ? ball->Body() : nullptr;
    if (body == nullptr) {
        return;
    }
    // The velocity as reported with the contact, i.e. after the step's own bounce.
    body->SetVelocity(Vec3::Scale(body->Velocity(), velocityCoefficient));
}

} // namespace rv

#include "table/NegativeObstacle.h"

#include "table/ContactParties.h"

namespace rv {

void NegativeObstacle::OnCreate() {
    isActive_ = true;
}

void NegativeObstacle::OnContactBegin(const Contact& contact) {
    if (!isActive_ || BallOf(OtherBodyObject(contact)) == nullptr) {
        return;
    }
    // Disarmed before raising, so that nothing a listener sets off can fire it a second time.
    isActive_ = false;
    OnLose.Raise();
}

} // namespace rv

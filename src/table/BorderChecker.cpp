/*
 * Raises the out-of-bounds event only when the entering collider's object carries a Ball.
 */
#include "table/BorderChecker.h"

#include "table/ContactParties.h"

namespace rv {

void BorderChecker::OnTriggerEnter(const TriggerContact& trigger) {
    if (BallOf(OtherColliderObject(trigger)) != nullptr) {
        OnBallOutBorders.Raise();
    }
}

} // namespace rv

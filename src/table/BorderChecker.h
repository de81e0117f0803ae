#pragma once
// A trigger volume marking the space outside the table: the ball entering it is out of bounds.

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rv {

class BorderChecker : public Component {
public:
    // Raised on every entry of the ball; the owning piece ends only on the first.
    Event<> OnBallOutBorders{"BorderChecker.OnBallOutBorders"};

    void OnTriggerEnter(const TriggerContact& trigger) override;
};

} // namespace rv

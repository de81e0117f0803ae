#pragma once
// A hazard of a table piece: the ball touching it loses the attempt, once.

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rv {

class NegativeObstacle : public Component {
public:
    // The ball touched this hazard; raised at most once per hazard. The owning piece listens.
    Event<> OnLose{"NegativeObstacle.OnLose"};

    // True from creation until the hazard has fired.
    bool IsActive() const { return isActive_; }

    void OnCreate() override;
    void OnContactBegin(const Contact& contact) override;

private:
    bool isActive_ = false;
};

} // namespace rv

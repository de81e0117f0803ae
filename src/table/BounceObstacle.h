#pragma once
// A bumper that rescales the ball's velocity per axis when the ball hits it.
//
// Scene fields: "velocityCoefficient" (per-axis factor, default [1, 1, 1]).

#include "platform/core/Component.h"

namespace rv {

class BounceObstacle : public Component {
public:
    // Per-axis factor on the ball's velocity at each hit; negative reverses that axis.
    Vec3 velocityCoefficient{1, 1, 1};

    void Load(FieldReader& reader) override;
    void OnContactBegin(const Contact& contact) override;
};

} // namespace rv

#pragma once
// A cushion or rail: every knock gives a light haptic tick, the ball's knocks also an effect.
//
// Scene fields: "ballCollisionBorderObject" (effect template).

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace rv {

class BorderObject : public Component {
public:
    // Effect copied into the scene root and played where the ball hit.
    TemplateRef ballCollisionBorderObject;

    void Load(FieldReader& reader) override;
    void OnContactBegin(const Contact& contact) override;
};

} // namespace rv

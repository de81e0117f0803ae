#pragma once
// Fades and locks a whole UI subtree: alpha multiplies the drawn alpha of every element at and
// below this object (groups under groups multiply); interactable off makes the buttons and
// input fields below ignore presses; blocksRaycasts off lets presses pass through the
// subtree to whatever lies under it.

#include "platform/core/Component.h"

namespace rv {

class GameObject;

class OpacityGroup : public Component {
public:
    float alpha = 1; // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;

    void Load(FieldReader& reader) override;

    // False when an enabled group at or above `object` has interactable off.
    static bool AllowsInteraction(const GameObject& object);
};

} // namespace rv

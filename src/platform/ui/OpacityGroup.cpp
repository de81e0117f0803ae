/*
 * Loads a group's settings and tells whether the groups from an object up to its topmost ancestor
 * leave it open to input; one locking group is enough, whatever those nearer the object say.
 */
#include "platform/ui/OpacityGroup.h"

#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"

namespace rv {

void OpacityGroup::Load(FieldReader& reader) {
    reader.Read("alpha", alpha);
    reader.Read("interactable", interactable);
    reader.Read("blocksRaycasts", blocksRaycasts);
    if (alpha < 0 || alpha > 1) {
        reader.Error("alpha", "must lie from 0 to 1");
        alpha = Clamp01(alpha);
    }
}

bool OpacityGroup::AllowsInteraction(const GameObject& object) {
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        // The kept lookup answers for most objects, which have no group, without a list.
        if (t->Object().GetComponent<OpacityGroup>() == nullptr) {
            continue;
        }
        // An object may hold several groups, so the first one found does not settle it; disabled
        // groups lock nothing.
        if (t->Object().FindComponent<OpacityGroup>(
                [](const OpacityGroup& group) { return group.enabled && !group.interactable; })) {
            return false;
        }
    }
    return true;
}

} // namespace rv

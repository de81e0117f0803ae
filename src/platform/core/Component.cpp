/*
 * Reaches the transform, scene and engine through the owning object, which must be set first; only
 * a disabled or destroyed component answers IsActiveAndEnabled without it.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace rv {

Transform& Component::GetTransform() const {
    return object_->transform;
}

Scene& Component::GetScene() const {
    return object_->GetScene();
}

EngineContext& Component::Context() const {
    return object_->GetScene().Context();
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed_ && object_->ActiveInHierarchy();
}

} // namespace rv

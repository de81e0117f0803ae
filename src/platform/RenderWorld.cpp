/*
 * Picks the first active and enabled camera in list order, or null when none qualifies.
 */
#include "platform/RenderWorld.h"

#include "platform/Camera.h"

namespace rv {

Camera* RenderWorld::MainCamera() const {
    for (Camera* camera : cameras_) {
        if (camera->IsActiveAndEnabled()) {
            return camera;
        }
    }
    return nullptr;
}

} // namespace rv

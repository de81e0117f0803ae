/*
 * Finds the main camera by scanning the list on each call; null when none qualifies.
 */
#include "platform/render/RenderWorld.h"

#include "platform/render/Camera.h"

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

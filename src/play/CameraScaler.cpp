#include "play/CameraScaler.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/render/Camera.h"

namespace rv {

void CameraScaler::Load(FieldReader& reader) {
    reader.Read("camera", camera);
    reader.Read("iPadFieldOfView", iPadFieldOfView);
}

void CameraScaler::OnCreate() {
    if (Camera* c = camera.Get()) {
        cur_ = c->fieldOfView;
    }
}

float CameraScaler::FieldOfViewFor(int width, int height) const {
    // A minimised window can report no pixels; the view is left as authored.
    if (width <= 0 || height <= 0) {
        return cur_;
    }
    float aspect = float(width) / float(height);
    if (aspect >= IPAD_RESOLUTION_ASPECT) {
        return iPadFieldOfView;
    }
    if (aspect <= PERFECT_RESOLUTION_ASPECT) {
        // Linear widening for screens narrower than 1 : 2.
        return PERFECT_RESOLUTION_ASPECT / aspect * cur_;
    }
    return cur_;
}

void CameraScaler::OnUpdate() {
    if (Camera* c = camera.Get()) {
        const Screen& screen = GetEngine().screen;
        c->fieldOfView = FieldOfViewFor(screen.width, screen.height);
    }
}

} // namespace rv

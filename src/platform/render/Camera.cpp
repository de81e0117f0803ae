/*
 * Provides the camera's matrices and projects world points to pixels. The camera is listed in
 * RenderWorld from creation to destruction. The drawn view adds an offset to the position but
 * shares the rotation and the projection.
 */
#include "platform/render/Camera.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/render/RenderWorld.h"

namespace rv {

void Camera::Load(FieldReader& reader) {
    reader.Read("fieldOfView", fieldOfView);
    reader.Read("backgroundColor", backgroundColor);
    reader.Read("near", near);
    reader.Read("far", far);
    if (fieldOfView <= 0 || fieldOfView >= 180) {
        reader.Error("fieldOfView", "must lie between 0 and 180 degrees");
        fieldOfView = 60;
    }
    if (near <= 0) {
        reader.Error("near", "must be above 0");
        near = 0.1f;
    }
    // Tested after near is settled, because the limit depends on it: near 0.5 with far 0.2 makes
    // far 100.5.
    if (far <= near) {
        reader.Error("far", "must be beyond near");
        far = near + 100;
    }
}

void Camera::OnCreate() {
    Context().Get<RenderWorld>().Add(this);
}

void Camera::OnDestroy() {
    Context().Get<RenderWorld>().Remove(this);
}

float Camera::Aspect() const {
    const Screen& screen = Context().screen;
    // A screen without height gives a square aspect instead of a division by zero.
    return screen.height > 0 ? float(screen.width) / float(screen.height) : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    return Mat4::View(GetTransform().Position(), GetTransform().Rotation());
}

Vec3 Camera::DrawnPosition() const {
    return GetTransform().Position() + drawnOffset_;
}

Mat4 Camera::DrawnViewMatrix() const {
    return Mat4::View(DrawnPosition(), GetTransform().Rotation());
}

Mat4 Camera::ProjectionMatrix() const {
    return Mat4::Perspective(fieldOfView, Aspect(), near, far);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Screen& screen = Context().screen;
    Vec3 view = GetTransform().Rotation().Inverse() * (world - GetTransform().Position());
    // At 60 degrees f is about 1.732, so a point 10 ahead and 5.77 up gets ndcY 1, the top edge.
    float f = 1.0f / std::tan(fieldOfView * DEG_TO_RAD * 0.5f);
    // A point in the camera's own plane has no projection; it is pushed just in front.
    float depth = std::abs(view.z) < 1e-6f ? 1e-6f : view.z;
    float ndcX = f / Aspect() * view.x / depth;
    float ndcY = f * view.y / depth;
    // The depth goes out unadjusted, so its sign still tells callers when a point is behind the
    // camera.
    return {(ndcX + 1) * 0.5f * float(screen.width), (ndcY + 1) * 0.5f * float(screen.height),
            view.z};
}

} // namespace rv

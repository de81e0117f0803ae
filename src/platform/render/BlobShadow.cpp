/*
 * Works out the soft patch drawn on the shadow plane under a mesh. The mesh's bounds are taken to
 * their drawn pose and split into three world half axes, whose vertical parts give the height of
 * the box's bottom and whose horizontal parts give the footprint. Height then sets the fade, the
 * blur and, with the light's direction, the sideways shift.
 */
#include "platform/render/BlobShadow.h"

#include "platform/core/GameObject.h"
#include "platform/render/LightingSettings.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

std::optional<BlobShadow> BlobShadow::Of(const MeshRenderer& renderer,
                                         const LightingSettings& lighting) {
    const Material* material = renderer.material.get();
    if (material == nullptr || !material->castShadow || !renderer.IsActiveAndEnabled()) {
        return std::nullopt;
    }
    const Mesh* mesh = renderer.GetMesh();
    if (mesh == nullptr || mesh->bounds.IsEmpty()) {
        return std::nullopt;
    }
    DrawnPose pose = renderer.Drawn();
    Vec3 scale = renderer.GetTransform().LossyScale();
    Vec3 extents = mesh->bounds.Extents();
    Vec3 center = pose.position + pose.rotation * Vec3{mesh->bounds.Center().x * scale.x,
                                                       mesh->bounds.Center().y * scale.y,
                                                       mesh->bounds.Center().z * scale.z};
    // The box's three half axes in the world.
    Vec3 axes[3] = {pose.rotation * Vec3{extents.x * std::fabs(scale.x), 0, 0},
                    pose.rotation * Vec3{0, extents.y * std::fabs(scale.y), 0},
                    pose.rotation * Vec3{0, 0, extents.z * std::fabs(scale.z)}};
    // The vertical parts of the half axes add up to the turned box's reach above and below its
    // centre.
    float halfHeight = 0;
    Vec2 flat[3];
    int longest = 0;
    for (int i = 0; i < 3; ++i) {
        halfHeight += std::fabs(axes[i].y);
        flat[i] = {axes[i].x, axes[i].z};
        if (Vec2::Dot(flat[i], flat[i]) > Vec2::Dot(flat[longest], flat[longest])) {
            longest = i;
        }
    }
    float bottom = center.y - halfHeight - lighting.shadowPlaneHeight;
    // Sinking below the felt (into a pocket) the shadow goes within a few hundredths.
    float sunk = std::clamp(1 + bottom / lighting.shadowSinkDepth, 0.0f, 1.0f);
    // With a fade height of 2, a bottom 0.5 above the plane gives 0.75, and one at 2 gives 0.
    float rise = std::clamp(1 - bottom / lighting.shadowFadeHeight, 0.0f, 1.0f);
    float alpha = sunk * rise;
    // A footprint without length has no direction to normalise.
    if (alpha <= 0 || Vec2::Dot(flat[longest], flat[longest]) < 1e-12f) {
        return std::nullopt;
    }

    BlobShadow shadow;
    shadow.axis = flat[longest].Normalized();
    for (const Vec2& a : flat) {
        // Since the axis has unit length, the dot product measures along it and the cross product
        // across it.
        shadow.halfExtents.x += std::fabs(Vec2::Dot(a, shadow.axis));
        shadow.halfExtents.y += std::fabs(Cross(shadow.axis, a));
    }
    // Pushed away from the light by the height of the middle, as a shadow falls.
    float height = std::max(center.y - lighting.shadowPlaneHeight, 0.0f);
    Vec3 light = lighting.direction;
    // The floor of 0.2 stops a nearly level light from throwing the shadow out without bound.
    float down = std::max(-light.y, 0.2f);
    shadow.center = {center.x + light.x / down * height * lighting.shadowLean,
                     center.z + light.z / down * height * lighting.shadowLean};
    // A cylinder counts as standing while its own axis is within about 26 degrees of vertical,
    // either way up.
    bool round = renderer.mesh == MeshRenderer::Shape::Sphere ||
                 (renderer.mesh == MeshRenderer::Shape::Cylinder &&
                  std::fabs(axes[1].y) >= 0.9f * axes[1].Length());
    float smaller = std::min(shadow.halfExtents.x, shadow.halfExtents.y);
    shadow.radius = round ? smaller : smaller * 0.35f;
    shadow.blur = lighting.shadowSoftness + std::max(bottom, 0.0f) * 0.5f;
    shadow.alpha = alpha;
    return shadow;
}

} // namespace rv

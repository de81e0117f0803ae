/*
 * Reads a sphere's fields, replacing a radius that is not positive, then builds the physics sphere
 * and lists the numbers that identify it.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/FieldReader.h"
#include "platform/physics/PhysicsShape.h"

#include <algorithm>
#include <cmath>

namespace rv {

void SphereCollider::Load(FieldReader& reader) {
    Collider::Load(reader);
    reader.Read("center", center);
    reader.Read("radius", radius);
    if (radius <= 0) {
        reader.Error("radius", "must be above 0");
        radius = 0.5f;
    }
}

std::unique_ptr<PhysicsShape> SphereCollider::BuildShape(Vec3 scale, bool) const {
    // Absolute values keep mirrored objects valid: scale (1, -3, 2) with radius 0.5 gives 1.5.
    float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return PhysicsShape::Sphere(radius * s);
}

void SphereCollider::ShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {center.x, center.y, center.z, radius});
}

} // namespace rv

/*
 * Turns authored cylinder fields into a Bullet shape, with bad dimensions replaced by the
 * defaults.
 */
#include "platform/physics/CylinderCollider.h"

#include "platform/core/FieldReader.h"
#include "platform/physics/PhysicsShape.h"

#include <algorithm>
#include <cmath>

namespace rv {

void CylinderCollider::Load(FieldReader& reader) {
    Collider::Load(reader);
    reader.Read("center", center);
    reader.Read("radius", radius);
    reader.Read("height", height);
    if (radius <= 0) {
        reader.Error("radius", "must be above 0");
        radius = 0.5f;
    }
    if (height <= 0) {
        reader.Error("height", "must be above 0");
        height = 1;
    }
}

std::unique_ptr<PhysicsShape> CylinderCollider::BuildShape(Vec3 scale, bool) const {
    // The cylinder stays round, so the wider horizontal scale wins: radius 0.5 and height 1 at
    // scale (2, 3, -4) give radius 2 and half height 1.5.
    float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
    return PhysicsShape::Cylinder(radius * across, 0.5f * height * std::fabs(scale.y));
}

void CylinderCollider::ShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {center.x, center.y, center.z, radius, height});
}

} // namespace rv

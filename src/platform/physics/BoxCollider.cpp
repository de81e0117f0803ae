/*
 * Reads a box's centre and size, rejects sizes that aren't positive, and supplies the shape and
 * its key values.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/FieldReader.h"
#include "platform/physics/PhysicsShape.h"

namespace rv {

void BoxCollider::Load(FieldReader& reader) {
    Collider::Load(reader);
    reader.Read("center", center);
    reader.Read("size", size);
    if (size.x <= 0 || size.y <= 0 || size.z <= 0) {
        reader.Error("size", "must be above 0 on every axis");
        // One bad axis resets all three, so later code gets a positive size.
        size = {1, 1, 1};
    }
}

std::unique_ptr<PhysicsShape> BoxCollider::BuildShape(Vec3 scale, bool) const {
    return PhysicsShape::Box(Vec3::Scale(size, scale) * 0.5f);
}

void BoxCollider::ShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {center.x, center.y, center.z, size.x, size.y, size.z});
}

} // namespace rv

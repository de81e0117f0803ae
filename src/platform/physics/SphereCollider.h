#pragma once
// A sphere collider. Scene fields: "center" ([x, y, z], local units, default 0), "radius"
// (local units, default 0.5; the largest axis of the object's scale applies), plus those of
// every Collider.

#include "platform/physics/Collider.h"

namespace rv {

class SphereCollider : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;

    void Load(FieldReader& reader) override;
    std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const override;
    Vec3 ShapeCenter() const override { return center; }
    void ShapeKey(std::vector<float>& key) const override;
};

} // namespace rv

#pragma once
// An upright cylinder collider (axis along local y). Scene fields: "center" ([x, y, z], local
// units, default 0), "radius" (default 0.5), "height" (default 1), plus those of every
// Collider.

#include "platform/physics/Collider.h"

namespace rv {

class CylinderCollider : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;
    float height = 1;

    void Load(FieldReader& reader) override;
    std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const override;
    Vec3 ShapeCenter() const override { return center; }
    void ShapeKey(std::vector<float>& key) const override;
};

} // namespace rv

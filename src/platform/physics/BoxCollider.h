#pragma once
// A box collider. Scene fields: "center" ([x, y, z], local units, default 0), "size"
// ([x, y, z], local units, default [1, 1, 1]), plus those of every Collider.

#include "platform/physics/Collider.h"

namespace rv {

class BoxCollider : public Collider {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};

    void Load(FieldReader& reader) override;
    std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const override;
    Vec3 ShapeCenter() const override { return center; }
    void ShapeKey(std::vector<float>& key) const override;
};

} // namespace rv

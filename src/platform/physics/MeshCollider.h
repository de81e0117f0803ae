#pragma once
// A triangle-mesh collider: a procedural mesh kind or authored triangles. On a moving body
// or as a trigger it acts as the convex hull of its points (Bullet moves no concave shapes).
//
// Scene fields: "mesh" ("custom" (default), "box", "sphere", "cylinder", "quad", "ring"),
// for the kinds "size", "radius", "innerRadius", "height", "segments" as on MeshRenderer; for
// "custom" "vertices" (list of [x, y, z]) and "indices" (three per triangle, wound so that
// cross(b - a, c - a) points out of the surface); "convex" (bool, default false: use the
// hull even when static). Plus the fields of every Collider.

#include "platform/geometry/MeshData.h"
#include "platform/physics/Collider.h"

namespace rv {

class MeshCollider : public Collider {
public:
    enum class Kind { Custom, Box, Sphere, Cylinder, Quad, Ring };

    Kind mesh = Kind::Custom;
    Vec3 size{1, 1, 1};
    float radius = 0.5f;
    float innerRadius = 0;
    float height = 1;
    int segments = 16;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool convex = false;

    // The triangles of the fields above, in the object's local space.
    MeshData Triangles() const;

    void Load(FieldReader& reader) override;
    std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const override;
    void ShapeKey(std::vector<float>& key) const override;
    bool SharesShape() const override { return true; }
};

} // namespace rv

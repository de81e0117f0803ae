#pragma once
// The table's playing surface: a flat slab of authored outline and thickness with round holes
// cut through it. The collider and the renderer (MeshRenderer with "mesh": "plate") use the
// very same triangles, from BuildPlateMesh.
//
// Scene fields: "outline" (list of [x, z] points of a simple polygon, counter-clockwise seen
// from above; local units), "thickness" (default 0.2; the top is at local y = 0, the bottom
// at -thickness), "holes" (list of {"center": [x, z], "radius": r}), "segments" (sides of each
// hole's circle, default 32), "rimMaterial" (the surface of the holes' rims and walls, a
// "physicsMaterials" name; the plate's own material when absent). Plus the fields of every
// Collider.

#include "platform/geometry/PlateMesh.h"
#include "platform/physics/Collider.h"

namespace rv {

class TablePlate : public Collider {
public:
    struct Hole {
        Vec2 center{};
        float radius = 0.5f;
        void Load(FieldReader& reader);
    };

    std::vector<Vec2> outline;
    float thickness = 0.2f;
    std::vector<Hole> holes;
    int segments = 32;
    std::shared_ptr<PhysicsMaterial> rimMaterial;

    PlateShape Shape() const;
    // The plate's triangles in local space, rebuilt when the fields change.
    const MeshData& Mesh() const;
    // The hole on whose circle a local (x, z) point lies, within `tolerance` local units.
    const Hole* RimHole(Vec2 at, float tolerance) const;

    void Load(FieldReader& reader) override;
    std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const override;
    void ShapeKey(std::vector<float>& key) const override;
    bool SharesShape() const override { return true; }

private:
    mutable std::vector<float> meshKey_;
    mutable MeshData mesh_;
};

} // namespace rv

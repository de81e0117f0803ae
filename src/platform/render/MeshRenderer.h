#pragma once
// Draws one procedural mesh of its object with a shared material.

#include "platform/core/Component.h"
#include "platform/math/Aabb.h"
#include "platform/render/DrawnPose.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshLibrary.h"

#include <memory>

namespace rv {

class MeshRenderer : public Component {
public:
    using Shape = MeshLibrary::Shape;

    // box, sphere, cylinder, quad, ring, or plate (the TablePlate on the same object).
    Shape mesh = Shape::Box;
    std::shared_ptr<Material> material;
    Vec3 size{1, 1, 1};    // box: x, y, z; quad: x, y
    float radius = 0.5f;   // sphere, cylinder, and the ring's outer edge
    float innerRadius = 0; // ring; 0 makes a disc
    float height = 1;      // cylinder, along y
    int segments = 32;     // around the sphere, cylinder and ring

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

    // World-space box around the mesh as drawn now.
    Aabb Bounds() const;
    // The mesh of the fields above; built on first use, again after RefreshMesh.
    const Mesh* GetMesh() const;
    // Call after changing the shape fields at run time.
    void RefreshMesh() { mesh_.reset(); }
    // Gives this renderer a copy of its material, so that its colour can be set alone.
    Material& MakeMaterialUnique();
    // Local to world, as the game sees it (the stepped pose of any body it is on).
    Mat4 LocalToWorld() const;
    // The pose it is drawn at this frame, between physics steps.
    DrawnPose Drawn() const { return drawnPose_.Of(GetTransform()); }
    // Whether it sits on or under a Rigidbody, whose drawn pose moves between steps.
    bool RidesABody() const { return drawnPose_.Body(GetTransform()) != nullptr; }

private:
    mutable std::shared_ptr<const Mesh> mesh_;
    DrawnPoseSource drawnPose_;
};

} // namespace rv

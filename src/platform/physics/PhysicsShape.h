#pragma once
// The Bullet side of one collider's shape, with the buffers a triangle mesh points into.
// Only the physics sources include this header; the rest of the engine sees the class
// forward-declared.

#include "platform/geometry/MeshData.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

struct btTriangleInfoMap;

namespace rv {

class PhysicsShape {
public:
    ~PhysicsShape();

    static std::unique_ptr<PhysicsShape> Box(Vec3 halfExtents);
    static std::unique_ptr<PhysicsShape> Sphere(float radius);
    // Axis along local y.
    static std::unique_ptr<PhysicsShape> Cylinder(float radius, float halfHeight);
    // The triangles scaled per axis; convex gives their hull instead (for moving bodies and
    // triggers, where Bullet takes no concave shapes). Null for a mesh without triangles.
    static std::unique_ptr<PhysicsShape> Mesh(const MeshData& mesh, Vec3 scale, bool convex);

    btCollisionShape* Get() const { return shape_.get(); }
    bool IsSphere() const;
    // Radius of the largest ball inside the shape, for continuous collision detection.
    float InnerRadius() const { return innerRadius_; }

private:
    PhysicsShape() = default;

    // Declared before the shape, which points into them, so that they outlive it.
    std::vector<btScalar> vertices_;
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    std::unique_ptr<btTriangleInfoMap> edges_;
    std::unique_ptr<btCollisionShape> shape_;
    float innerRadius_ = 0;
};

} // namespace rv

#include "platform/physics/PhysicsShape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// Bullet's default margin of 0.04 would round small boxes off; keep it well inside them.
constexpr float CONVEX_MARGIN = 0.04f;
constexpr float CONVEX_MARGIN_SHARE = 0.2f;
// Triangles need a sliver of margin: without it a sphere resting exactly on the surface
// fails Bullet's bounding-box test and free-falls for a step.
constexpr float MESH_MARGIN = 0.001f;
constexpr float HULL_MARGIN = 0.005f;
constexpr float SMALLEST_SIZE = 1e-4f;

float Positive(float v) {
    return std::max(std::fabs(v), SMALLEST_SIZE);
}

} // namespace

PhysicsShape::~PhysicsShape() = default;

bool PhysicsShape::IsSphere() const {
    return shape_->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

std::unique_ptr<PhysicsShape> PhysicsShape::Box(Vec3 halfExtents) {
    std::unique_ptr<PhysicsShape> out(new PhysicsShape());
    btVector3 h(Positive(halfExtents.x), Positive(halfExtents.y), Positive(halfExtents.z));
    auto box = std::make_unique<btBoxShape>(h);
    box->setMargin(std::min(CONVEX_MARGIN, CONVEX_MARGIN_SHARE * h[h.minAxis()]));
    out->innerRadius_ = h[h.minAxis()];
    out->shape_ = std::move(box);
    return out;
}

std::unique_ptr<PhysicsShape> PhysicsShape::Sphere(float radius) {
    std::unique_ptr<PhysicsShape> out(new PhysicsShape());
    out->innerRadius_ = Positive(radius);
    out->shape_ = std::make_unique<btSphereShape>(out->innerRadius_);
    return out;
}

std::unique_ptr<PhysicsShape> PhysicsShape::Cylinder(float radius, float halfHeight) {
    std::unique_ptr<PhysicsShape> out(new PhysicsShape());
    btVector3 h(Positive(radius), Positive(halfHeight), Positive(radius));
    auto cylinder = std::make_unique<btCylinderShape>(h);
    cylinder->setMargin(std::min(CONVEX_MARGIN, CONVEX_MARGIN_SHARE * h[h.minAxis()]));
    out->innerRadius_ = h[h.minAxis()];
    out->shape_ = std::move(cylinder);
    return out;
}

std::unique_ptr<PhysicsShape> PhysicsShape::Mesh(const MeshData& mesh, Vec3 scale, bool convex) {
    if (mesh.indices.size() < 3 || mesh.positions.empty()) {
        return nullptr;
    }
    std::unique_ptr<PhysicsShape> out(new PhysicsShape());
    out->vertices_.reserve(mesh.positions.size() * 3);
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 high = -low;
    for (Vec3 p : mesh.positions) {
        btVector3 v(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        out->vertices_.insert(out->vertices_.end(), {v.x(), v.y(), v.z()});
        low.setMin(v);
        high.setMax(v);
    }
    btVector3 size = high - low;
    out->innerRadius_ = std::max(SMALLEST_SIZE, 0.5f * size[size.minAxis()]);

    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>(
            out->vertices_.data(), int(mesh.positions.size()), int(3 * sizeof(btScalar)));
        // A hull's margin grows it outward, so it stays thin.
        hull->setMargin(std::min(HULL_MARGIN, CONVEX_MARGIN_SHARE * out->innerRadius_));
        hull->optimizeConvexHull();
        out->vertices_.clear();
        out->shape_ = std::move(hull);
        return out;
    }

    out->indices_.assign(mesh.indices.begin(), mesh.indices.end() - mesh.indices.size() % 3);
    out->triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        int(out->indices_.size() / 3), out->indices_.data(), int(3 * sizeof(int)),
        int(mesh.positions.size()), out->vertices_.data(), int(3 * sizeof(btScalar)));
    auto trimesh = std::make_unique<btBvhTriangleMeshShape>(out->triangles_.get(), true);
    trimesh->setMargin(MESH_MARGIN);
    // Edge angles between neighbouring triangles, so that contacts on inner edges can be
    // turned to the face normal (see PhysicsWorld's contact callback).
    out->edges_ = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(trimesh.get(), out->edges_.get());
    out->shape_ = std::move(trimesh);
    return out;
}

} // namespace rv

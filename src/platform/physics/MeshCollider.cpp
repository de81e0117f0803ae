/*
 * Supplies triangles, generated or authored, from which PhysicsShape builds a static mesh or a
 * convex hull. Load reports bad custom indices but leaves them in place, so Triangles checks them
 * again before use. The key must cover whatever shapes the result, because the world shares one
 * built shape between colliders whose keys, scales and convexity match.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/FieldReader.h"
#include "platform/geometry/MeshBuilder.h"
#include "platform/physics/PhysicsShape.h"

namespace rv {

void MeshCollider::Load(FieldReader& reader) {
    Collider::Load(reader);
    reader.ReadEnum("mesh", mesh,
                    {{"custom", Kind::Custom},
                     {"box", Kind::Box},
                     {"sphere", Kind::Sphere},
                     {"cylinder", Kind::Cylinder},
                     {"quad", Kind::Quad},
                     {"ring", Kind::Ring}});
    MeshBuilder::ReadDimensions(reader, size, radius, innerRadius, height, segments);
    reader.Read("vertices", vertices);
    reader.Read("indices", indices);
    reader.Read("convex", convex);
    if (mesh == Kind::Custom) {
        if (indices.size() < 3 || indices.size() % 3 != 0) {
            reader.Error("indices", "needs three indices per triangle");
        }
        for (int index : indices) {
            if (index < 0 || size_t(index) >= vertices.size()) {
                reader.Error("indices", "index " + std::to_string(index) + " names no vertex");
                // One bad index is enough to report; a long broken list would repeat the message.
                break;
            }
        }
    }
}

MeshData MeshCollider::Triangles() const {
    switch (mesh) {
    case Kind::Box:
        return MeshBuilder::Box(size);
    case Kind::Sphere:
        return MeshBuilder::Sphere(radius, segments);
    case Kind::Cylinder:
        return MeshBuilder::Cylinder(radius, height, segments);
    case Kind::Quad:
        return MeshBuilder::Quad({size.x, size.y});
    case Kind::Ring:
        return MeshBuilder::Ring(innerRadius, radius, segments);
    case Kind::Custom:
        break;
    }
    MeshData data;
    data.positions = vertices;
    for (int index : indices) {
        if (index < 0 || size_t(index) >= vertices.size()) {
            // One bad index empties the whole mesh; PhysicsShape::Mesh then returns null and the
            // collider stays out of the world.
            return {};
        }
        data.indices.push_back(uint32_t(index));
    }
    return data;
}

std::unique_ptr<PhysicsShape> MeshCollider::BuildShape(Vec3 scale, bool convexOnly) const {
    // Either flag asks for the hull: the author's choice, or the world's need on a body or
    // trigger.
    return PhysicsShape::Mesh(Triangles(), scale, convex || convexOnly);
}

void MeshCollider::ShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {float(mesh), size.x, size.y, size.z, radius, innerRadius, height,
                           float(segments), float(convex)});
    // Only custom meshes read these lists, so the other kinds keep a short key of nine numbers.
    if (mesh == Kind::Custom) {
        for (Vec3 v : vertices) {
            key.insert(key.end(), {v.x, v.y, v.z});
        }
        for (int i : indices) {
            key.push_back(float(i));
        }
    }
}

} // namespace rv

#pragma once
// Triangles on the CPU: what procedural meshes produce, what the GL renderer uploads and
// what triangle-mesh colliders are made of.

#include "platform/math/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;         // may be empty
    std::vector<uint32_t> indices; // three per triangle, counter-clockwise seen from outside
};

} // namespace rv

#pragma once
// The outline of a mesh for edge smoothing: every edge where the surface folds (two faces at
// an angle) or ends (one face), as a quad of four vertices the edge shader widens on screen.
// Edges inside a flat surface are left out. The shader draws an edge only where it is a
// silhouette (one face toward the eye, one away), a sharp fold seen from the front, or a
// rim of a surface facing the eye; folds only where `folds` is set.

#include "platform/geometry/MeshData.h"

#include <cstdint>
#include <vector>

namespace rv {

struct EdgeMesh {
    struct Vertex {
        Vec3 position;
        float side;   // -1 or 1: which side of the edge this corner lies
        Vec3 other;   // the edge's other end
        float end;    // 1 at the first end, -1 at the second
        Vec3 normalA; // the faces on either side; the same twice for a rim
        float rim;    // 1 where only one face meets the edge
        Vec3 normalB;
        float folds; // 1 where a fold seen from the front is softened too
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    static EdgeMesh Build(const MeshData& mesh, bool folds);
};

} // namespace rv

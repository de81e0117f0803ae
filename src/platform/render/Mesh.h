#pragma once
// A mesh the renderer can draw: its triangles, their local bounds and an id that names it
// for batching and for its copy on the GPU.

#include "platform/geometry/MeshData.h"
#include "platform/math/Aabb.h"

#include <cstdint>

namespace rv {

struct Mesh {
    uint32_t id = 0; // 1, 2, 3... in order of creation; 0 is no mesh
    MeshData data;
    Aabb bounds; // local space
    // Whether edge smoothing softens its folds as well as its silhouettes.
    bool smoothFolds = true;
};

} // namespace rv

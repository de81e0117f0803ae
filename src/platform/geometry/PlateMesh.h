#pragma once
// A flat slab with round holes cut through it: the table plate. The same triangles serve the
// collider and the renderer, so the ball rolls on exactly what is drawn.
//
// Local space: the outline lies in the x-z plane, the top face at y = 0 and the bottom face
// at y = -thickness. Triangles wind so that Cross(b - a, c - a) points out of the solid.

#include "platform/geometry/MeshData.h"

#include <string>
#include <vector>

namespace rv {

struct PlateHole {
    Vec2 center{}; // (x, z) in the plate's local space
    float radius = 0.5f;
};

struct PlateShape {
    // (x, z) points of a simple polygon; either winding is accepted.
    std::vector<Vec2> outline;
    float thickness = 0.2f;
    std::vector<PlateHole> holes;
    int segments = 32; // sides of each hole's circle
};

// Empty when the shape is invalid (see CheckPlateShape).
MeshData BuildPlateMesh(const PlateShape& shape);

// What is wrong with the shape, or an empty text: the outline must be a simple polygon of at
// least three points, the thickness above 0, each hole inside the outline and clear of the
// other holes, and segments from 3 to 256. `field` names the offending field.
std::string CheckPlateShape(const PlateShape& shape, std::string& field);

// The (x, z) triangulation of the top face: three indices per triangle into `points`, which
// holds the outline followed by every hole's circle. Exposed for tests.
struct PlateTriangulation {
    std::vector<Vec2> points;
    std::vector<uint32_t> triangles;
};
PlateTriangulation TriangulatePlate(const PlateShape& shape);

// The points of a hole's circle, counter-clockwise in (x, z).
std::vector<Vec2> PlateHoleCircle(const PlateHole& hole, int segments);

} // namespace rv

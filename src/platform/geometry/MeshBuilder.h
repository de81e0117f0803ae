#pragma once
// Procedural meshes, centred on the origin. Triangles wind so that cross(b - a, c - a) points
// out of the surface; flat shapes (quad, ring) lie in the x-y plane, face -z and are drawn
// from both sides, so a tilt of 90 degrees about x lays them face up.

#include "platform/geometry/MeshData.h"

#include <string>

namespace rv {

class FieldReader;

class MeshBuilder {
public:
    static MeshData Box(Vec3 size);
    // `segments` around the equator and half as many from pole to pole.
    static MeshData Sphere(float radius, int segments);
    // Axis along y, capped at both ends.
    static MeshData Cylinder(float radius, float height, int segments);
    static MeshData Quad(Vec2 size);
    // An annulus; an inner radius of 0 gives a disc.
    static MeshData Ring(float innerRadius, float outerRadius, int segments);

    // Reads the authored "size", "radius", "innerRadius", "height" and "segments" of a
    // procedural shape; a value out of range is reported and the one held before is kept.
    static void ReadDimensions(FieldReader& reader, Vec3& size, float& radius, float& innerRadius,
                               float& height, int& segments);
};

} // namespace rv

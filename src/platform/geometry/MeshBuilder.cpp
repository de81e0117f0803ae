/*
 * Builds boxes, spheres, cylinders, quads and rings as indexed triangles, each from sample points
 * on the surface plus index arithmetic that joins neighbouring samples. Corners are shared only
 * where normal and texture coordinate agree, so hard edges and texture seams get vertices of their
 * own. The winding follows from the order of the arguments, so swapping two of them turns a face
 * inside out. Separately, authored dimensions are read and checked before use.
 */
#include "platform/geometry/MeshBuilder.h"

#include "platform/core/FieldReader.h"

#include <algorithm>

namespace rv {

namespace {

// The arguments are copies on purpose: AddBackFaces passes elements of the very vectors that grow
// here, and a reference could dangle once they reallocate.
uint32_t AddVertex(MeshData& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    return uint32_t(mesh.positions.size() - 1);
}

void AddTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A face of four corners centre ± u ± v, where u × v is the normal.
void AddFace(MeshData& mesh, Vec3 centre, Vec3 u, Vec3 v, Vec3 normal) {
    uint32_t first = AddVertex(mesh, centre - u - v, normal, {0, 0});
    AddVertex(mesh, centre + u - v, normal, {1, 0});
    AddVertex(mesh, centre + u + v, normal, {1, 1});
    AddVertex(mesh, centre - u + v, normal, {0, 1});
    // Both triangles share the diagonal from the first corner to the third. Their cross product
    // points along u × v, so the caller's order of u and v sets the facing and must match the
    // normal given.
    AddTriangle(mesh, first, first + 1, first + 2);
    AddTriangle(mesh, first, first + 2, first + 3);
}

// Repeats every triangle reversed, with the normal turned round, for flat shapes.
void AddBackFaces(MeshData& mesh) {
    // The counts are taken before anything is added; a loop bounded by the live size would chase
    // its own additions for ever.
    size_t vertexCount = mesh.positions.size();
    size_t indexCount = mesh.indices.size();
    for (size_t i = 0; i < vertexCount; ++i) {
        AddVertex(mesh, mesh.positions[i], -mesh.normals[i], mesh.uvs[i]);
    }
    for (size_t i = 0; i < indexCount; i += 3) {
        // The copies sit vertexCount further on, and swapping the last two corners reverses the
        // winding. On a quad of four vertices the triangle 0, 1, 2 gets the back face 4, 6, 5.
        AddTriangle(mesh, mesh.indices[i] + uint32_t(vertexCount),
                    mesh.indices[i + 2] + uint32_t(vertexCount),
                    mesh.indices[i + 1] + uint32_t(vertexCount));
    }
}

// Direction of angle `turn` (0..1 of a full circle) from +y toward +x, in the x-y plane.
Vec3 PlanarDirection(float turn) {
    float a = turn * 2 * PI;
    // A turn of 0.25 gives (1, 0, 0). Going from +y toward +x is clockwise seen from +z, which is
    // why rings built in this order face -z.
    return {std::sin(a), std::cos(a), 0};
}

} // namespace

MeshData MeshBuilder::Box(Vec3 size) {
    Vec3 h = size * 0.5f;
    MeshData mesh;
    // Six separate faces make 24 vertices, since a corner needs a different normal on each of the
    // three faces that meet there. In each call u × v equals the normal: here y × z = x.
    AddFace(mesh, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z}, {1, 0, 0});
    AddFace(mesh, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
    AddFace(mesh, {0, h.y, 0}, {0, 0, h.z}, {h.x, 0, 0}, {0, 1, 0});
    AddFace(mesh, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
    AddFace(mesh, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
    AddFace(mesh, {0, 0, -h.z}, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -1});
    return mesh;
}

MeshData MeshBuilder::Sphere(float radius, int segments) {
    int around = std::max(segments, 3);
    // At least 3 columns and 2 rings keep the shape closed with some volume, whatever count is
    // passed in.
    int rings = std::max(around / 2, 2);
    MeshData mesh;
    for (int i = 0; i <= rings; ++i) {
        float theta = PI * float(i) / float(rings);
        // The inclusive bound repeats the first column at the end with u = 1 instead of 0; without
        // it the last strip would squeeze the whole texture backwards. With 8 segments there are 5
        // rows of 9 vertices.
        for (int j = 0; j <= around; ++j) {
            float phi = 2 * PI * float(j) / float(around);
            Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta),
                   std::sin(theta) * std::cos(phi)};
            AddVertex(mesh, n * radius, n, {float(j) / float(around), 1 - float(i) / float(rings)});
        }
    }
    // A row holds around + 1 vertices, so with 8 segments at(1, 0) is 9.
    auto at = [around](int i, int j) { return uint32_t(i * (around + 1) + j); };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < around; ++j) {
            // Rows run from the top pole down; the poles' sliver triangles are left out.
            if (i != rings - 1) {
                AddTriangle(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            }
            // In the first row the corners (i, j) and (i, j + 1) coincide at the top pole, so this
            // triangle would have no area; the test above does the same for the bottom pole.
            if (i != 0) {
                AddTriangle(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
    }
    return mesh;
}

MeshData MeshBuilder::Cylinder(float radius, float height, int segments) {
    int around = std::max(segments, 3);
    float y = height * 0.5f;
    MeshData mesh;
    for (int j = 0; j <= around; ++j) {
        float phi = 2 * PI * float(j) / float(around);
        Vec3 n{std::sin(phi), 0, std::cos(phi)};
        float u = float(j) / float(around);
        AddVertex(mesh, n * radius + Vec3{0, -y, 0}, n, {u, 0});
        AddVertex(mesh, n * radius + Vec3{0, y, 0}, n, {u, 1});
    }
    for (int j = 0; j < around; ++j) {
        // The side vertices were added in pairs, bottom then top, so column j starts at 2j and its
        // neighbour at 2j + 2. The extra last column means no index has to wrap.
        uint32_t bottom = uint32_t(j * 2), top = bottom + 1;
        uint32_t nextBottom = bottom + 2, nextTop = bottom + 3;
        AddTriangle(mesh, bottom, nextBottom, nextTop);
        AddTriangle(mesh, bottom, nextTop, top);
    }
    for (int side = 0; side < 2; ++side) {
        float capY = side == 0 ? y : -y;
        Vec3 normal{0, side == 0 ? 1.0f : -1.0f, 0};
        // The caps repeat the rim positions because their normals point along y, not outward as on
        // the side.
        uint32_t centre = AddVertex(mesh, {0, capY, 0}, normal, {0.5f, 0.5f});
        for (int j = 0; j <= around; ++j) {
            float phi = 2 * PI * float(j) / float(around);
            Vec3 d{std::sin(phi), 0, std::cos(phi)};
            AddVertex(mesh, d * radius + Vec3{0, capY, 0}, normal,
                      {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
        }
        for (int j = 0; j < around; ++j) {
            uint32_t a = centre + 1 + uint32_t(j), b = a + 1;
            if (side == 0) {
                AddTriangle(mesh, centre, a, b);
            } else {
                // The rim runs from +z toward +x, which winds upward about the centre; the bottom
                // cap swaps two corners to face down.
                AddTriangle(mesh, centre, b, a);
            }
        }
    }
    return mesh;
}

MeshData MeshBuilder::Quad(Vec2 size) {
    MeshData mesh;
    AddFace(mesh, {}, {0, size.y * 0.5f, 0}, {size.x * 0.5f, 0, 0}, {0, 0, -1});
    AddBackFaces(mesh);
    return mesh;
}

MeshData MeshBuilder::Ring(float innerRadius, float outerRadius, int segments) {
    int around = std::max(segments, 3);
    Vec3 normal{0, 0, -1};
    // Texture coordinates span the full outer circle, so a ring shows the same picture as a disc
    // with the middle cut out. With an outer radius of 2, x = 1 maps to 0.75.
    auto uvOf = [outerRadius](Vec3 p) {
        return Vec2{0.5f + p.x / outerRadius * 0.5f, 0.5f + p.y / outerRadius * 0.5f};
    };
    MeshData mesh;
    // A disc is built as a fan round one centre vertex, because an inner circle of radius 0 would
    // leave half of the triangles without area.
    if (innerRadius <= 0) {
        uint32_t centre = AddVertex(mesh, {}, normal, {0.5f, 0.5f});
        for (int j = 0; j <= around; ++j) {
            Vec3 p = PlanarDirection(float(j) / float(around)) * outerRadius;
            AddVertex(mesh, p, normal, uvOf(p));
        }
        for (int j = 0; j < around; ++j) {
            AddTriangle(mesh, centre, centre + 1 + uint32_t(j), centre + 2 + uint32_t(j));
        }
    } else {
        for (int j = 0; j <= around; ++j) {
            Vec3 d = PlanarDirection(float(j) / float(around));
            AddVertex(mesh, d * innerRadius, normal, uvOf(d * innerRadius));
            AddVertex(mesh, d * outerRadius, normal, uvOf(d * outerRadius));
        }
        for (int j = 0; j < around; ++j) {
            // Vertices alternate inner and outer, so adding 2 moves one column on along the same
            // circle.
            uint32_t inner = uint32_t(j * 2), outer = inner + 1;
            AddTriangle(mesh, inner, outer, outer + 2);
            AddTriangle(mesh, inner, outer + 2, inner + 2);
        }
    }
    AddBackFaces(mesh);
    return mesh;
}

void MeshBuilder::ReadDimensions(FieldReader& reader, Vec3& size, float& radius, float& innerRadius,
                                 float& height, int& segments) {
    // Read may already have overwritten size when the sign is checked, so the old value is saved
    // first.
    const Vec3 sizeBefore = size;
    reader.Read("size", size);
    reader.ReadAbove("radius", radius, 0.0f);
    reader.Read("innerRadius", innerRadius);
    reader.ReadAbove("height", height, 0.0f);
    reader.ReadBetween("segments", segments, 3, 256);
    if (size.x < 0 || size.y < 0 || size.z < 0) {
        reader.Error("size", "must not be negative");
        size = sizeBefore;
    }
    // This runs last because it compares the final pair: a new radius of 0.3 also trips an
    // innerRadius of 0.4 held from before. Falling back to 0 makes a disc.
    if (innerRadius < 0 || innerRadius >= radius) {
        reader.Error("innerRadius", "must lie from 0 up to the radius");
        innerRadius = 0;
    }
}

} // namespace rv

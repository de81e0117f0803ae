// The outlines edge smoothing draws: folds and rims are kept, edges inside a flat surface
// (a quad's diagonal, a plate's triangulation) are not, whatever the mesh repeats per face.
#include "platform/render/EdgeMesh.h"
#include "platform/geometry/MeshBuilder.h"
#include "platform/geometry/PlateMesh.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

size_t EdgeCount(const EdgeMesh& edges) {
    EXPECT_EQ(edges.vertices.size() % 4, 0u);
    EXPECT_EQ(edges.indices.size(), edges.vertices.size() / 4 * 6);
    return edges.vertices.size() / 4;
}

TEST(EdgeMesh, KeepsFoldsAndRimsAndDropsEdgesInsideFlatSurfaces) {
    struct Case {
        const char* what;
        MeshData mesh;
        size_t edges;
    };
    const Case cases[] = {
        // Corners repeated per face for flat shading weld into one.
        {"box: its twelve folds", MeshBuilder::Box({1, 2, 3}), 12},
        // Both windings: its rim edges stay (one face toward any eye), the diagonal goes.
        {"two-sided quad: four rims", MeshBuilder::Quad({2, 1}), 4},
        {"cylinder of 8: 8 sides, 8 top and 8 bottom edges", MeshBuilder::Cylinder(0.5f, 1, 8), 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeCount(EdgeMesh::Build(c.mesh, true)), c.edges) << c.what;
    }
}

TEST(EdgeMesh, APlateKeepsItsOutlineAndHoleRimsButNotItsTriangulation) {
    PlateShape shape;
    shape.outline = {{-2, -4}, {2, -4}, {2, 4}, {-2, 4}};
    shape.thickness = 0.2f;
    shape.holes.push_back({{0, 2.2f}, 0.5f});
    shape.segments = 16;
    MeshData plate = BuildPlateMesh(shape);
    EdgeMesh edges = EdgeMesh::Build(plate, false);
    size_t count = EdgeCount(edges);
    // Outline: 4 top and 4 bottom folds and 4 corners; the hole: 16 top and 16 bottom rims
    // where its wall meets the faces (its wall's own seams are folds of 22.5 degrees).
    EXPECT_GE(count, 4u * 3 + 16 * 2);
    EXPECT_LT(count, plate.indices.size() / 3) << "no edge inside the top or the bottom";
    for (const EdgeMesh::Vertex& v : edges.vertices) {
        EXPECT_EQ(v.folds, 0.0f);
    }
}

TEST(EdgeMesh, EachEdgeIsAQuadAcrossItsLineWithBothEndsNamed) {
    EdgeMesh edges = EdgeMesh::Build(MeshBuilder::Box({1, 1, 1}), true);
    ASSERT_FALSE(edges.vertices.empty());
    for (size_t i = 0; i < edges.vertices.size(); i += 4) {
        const EdgeMesh::Vertex* quad = &edges.vertices[i];
        EXPECT_EQ(quad[0].position, quad[1].position);
        EXPECT_EQ(quad[2].position, quad[3].position);
        EXPECT_EQ(quad[0].other, quad[2].position);
        EXPECT_EQ(quad[2].other, quad[0].position);
        EXPECT_EQ(quad[0].end, 1.0f);
        EXPECT_EQ(quad[2].end, -1.0f);
        EXPECT_EQ(quad[0].side, -quad[1].side);
        // A box's edges are folds of two faces at right angles.
        EXPECT_NEAR(Vec3::Dot(quad[0].normalA, quad[0].normalB), 0.0f, 1e-5f);
        EXPECT_EQ(quad[0].rim, 0.0f);
    }
}

} // namespace
} // namespace rv::test

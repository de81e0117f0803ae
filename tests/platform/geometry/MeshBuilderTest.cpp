// The procedural meshes: closed where they should be, outward winding (the renderer culls by
// it), unit normals, and the sizes the renderer's bounds are read from.
#include "platform/geometry/MeshBuilder.h"
#include "platform/math/Aabb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace rv {
namespace {

// One row of the parameterised test below. The mesh is built by calling make inside the test body,
// not when the row is registered. size is the full extent along x, y and z, not half of it,
// because it is compared with the size of the bounding box.
struct MeshCase {
    const char* name;
    std::function<MeshData()> make;
    Vec3 size;
    bool closed; // every edge shared by exactly two triangles
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MeshCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshBuilderTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshBuilderTest, WindsOutwardHasUnitNormalsAndTheAuthoredSize) {
    const MeshCase& c = GetParam();
    MeshData mesh = c.make();
    // These must stop the test rather than just record a failure: the loops below use one index
    // for positions and normals and read the indices three at a time.
    ASSERT_EQ(mesh.positions.size(), mesh.normals.size());
    ASSERT_EQ(mesh.positions.size(), mesh.uvs.size());
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    Aabb bounds;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        bounds.Encapsulate(mesh.positions[i]);
        EXPECT_NEAR(mesh.normals[i].Length(), 1.0f, 1e-4f) << c.name << " vertex " << i;
    }
    // Extent and centre together fix both ends of the mesh. The box of size {2, 0.5, 3}, for
    // instance, has to run from -1 to 1 in x, -0.25 to 0.25 in y and -1.5 to 1.5 in z.
    EXPECT_NEAR(bounds.Size().x, c.size.x, 1e-3f) << c.name;
    EXPECT_NEAR(bounds.Size().y, c.size.y, 1e-3f) << c.name;
    EXPECT_NEAR(bounds.Size().z, c.size.z, 1e-3f) << c.name;
    EXPECT_NEAR(bounds.Center().Length(), 0.0f, 1e-3f) << c.name;

    // Edges by position, so that seams with split vertices still count as shared.
    std::map<std::tuple<long, long, long>, uint32_t> places;
    // Gives vertices at the same position, within a grid of 0.0001, one common number. emplace
    // leaves an existing entry alone and returns it, so a repeated position gets its old number
    // and a new one gets the count so far: 0, 1, 2 and so on.
    auto place = [&](uint32_t i) {
        Vec3 p = mesh.positions[i];
        auto key =
            std::tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        return places.emplace(key, uint32_t(places.size())).first->second;
    };
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], d = mesh.indices[t + 2];
        ASSERT_LT(std::max({a, b, d}), mesh.positions.size());
        // The cross product is as long as twice the triangle's area, so a zero length means that
        // corners coincide or lie on one line.
        Vec3 face = Vec3::Cross(mesh.positions[b] - mesh.positions[a],
                                mesh.positions[d] - mesh.positions[a]);
        ASSERT_GT(face.Length(), 0.0f) << c.name << ": degenerate triangle " << t / 3;
        // The sum is left unnormalised since just the sign of the dot product matters. It is
        // positive when the winding agrees with the average of the three vertex normals.
        Vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[d];
        EXPECT_GT(Vec3::Dot(face, normal), 0.0f) << c.name << ": triangle " << t / 3;
        // Two neighbours walk their common edge in opposite directions. Ordering the ends by min
        // and max puts both walks under the same key.
        for (auto [u, v] : {std::pair{a, b}, std::pair{b, d}, std::pair{d, a}}) {
            uint32_t pu = place(u), pv = place(v);
            ++edges[{std::min(pu, pv), std::max(pu, pv)}];
        }
    }
    if (c.closed) {
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 2) << c.name << ": an edge of a closed mesh is not shared by two";
        }
    }
}

// Sizes follow from the arguments: a sphere of radius 0.25 spans 0.5 each way, and a cylinder of
// radius 0.4 spans 0.8 across. GoogleTest allows only letters, digits and underscores in the
// generated test names, which these single words meet unchanged.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilderTest,
    ::testing::Values(
        MeshCase{"box",
                 [] {
                     return MeshBuilder::Box({2, 0.5f, 3});
                 },
                 {2, 0.5f, 3},
                 true},
        MeshCase{"sphere", [] { return MeshBuilder::Sphere(0.25f, 24); }, {0.5f, 0.5f, 0.5f}, true},
        MeshCase{"cylinder",
                 [] { return MeshBuilder::Cylinder(0.4f, 1.5f, 16); },
                 {0.8f, 1.5f, 0.8f},
                 true},
        MeshCase{"quad",
                 [] {
                     return MeshBuilder::Quad({2, 1});
                 },
                 {2, 1, 0},
                 false},
        MeshCase{"ring", [] { return MeshBuilder::Ring(0.3f, 0.5f, 20); }, {1, 1, 0}, false},
        MeshCase{"disc", [] { return MeshBuilder::Ring(0, 0.5f, 20); }, {1, 1, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshBuilderFlatShapes, FaceMinusZInFrontAndPlusZBehind) {
    for (const MeshData& mesh : {MeshBuilder::Quad({1, 1}), MeshBuilder::Ring(0.2f, 0.5f, 8)}) {
        int front = 0, back = 0;
        // Each comparison adds 0 or 1. Equal counts that add up to all the normals mean half face
        // each way and none points sideways.
        for (Vec3 n : mesh.normals) {
            front += n.z < -0.99f;
            back += n.z > 0.99f;
        }
        EXPECT_EQ(front, back);
        EXPECT_EQ(front + back, int(mesh.normals.size()));
    }
}

} // namespace
} // namespace rv

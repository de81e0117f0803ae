// The plate's triangles: a closed solid whose top covers the outline less its holes.

#include "platform/geometry/PlateMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace rv {
namespace {

// The z component of the 3D cross product: twice the signed area of the triangle spanned by a and
// b, positive when b lies counter-clockwise from a.
float Cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The shoelace formula, with the modulo closing the loop from the last corner to the first. The
// rectangle used below sums to 12 + 36 + 60 + 36 = 144, which gives 72, its 6 by 12. Taking the
// absolute value makes the result independent of winding, which the clockwise outline relies on.
float PolygonArea(const std::vector<Vec2>& polygon) {
    float sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        sum += Cross2(polygon[i], polygon[(i + 1) % polygon.size()]);
    }
    return std::fabs(sum) / 2;
}

struct Case {
    const char* name;
    PlateShape shape;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Case> Cases() {
    std::vector<Vec2> rectangle{{-3, -2}, {3, -2}, {3, 10}, {-3, 10}};
    // The same corners in reverse order, so the expected area stays 72 while the winding flips.
    std::vector<Vec2> clockwise(rectangle.rbegin(), rectangle.rend());
    // An L: a concave outline with holes in both arms.
    std::vector<Vec2> ell{{0, 0}, {8, 0}, {8, 3}, {3, 3}, {3, 9}, {0, 9}};
    // A U whose inner notch sits right of a hole, so that bridges must avoid it.
    std::vector<Vec2> u{{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 2}, {3, 2}, {3, 6}, {0, 6}};
    return {
        {"plain", {rectangle, 0.2f, {}, 32}},
        {"one hole", {rectangle, 0.2f, {{{0, 4}, 0.4f}}, 32}},
        {"clockwise outline", {clockwise, 0.5f, {{{1, 1}, 0.5f}}, 12}},
        {"three holes in a row",
         {rectangle, 0.2f, {{{-2, 4}, 0.4f}, {{0, 4}, 0.4f}, {{2, 4}, 0.4f}}, 24}},
        {"holes stacked along z",
         {rectangle, 0.2f, {{{0, 0}, 0.5f}, {{0, 3}, 0.5f}, {{0.1f, 6}, 0.5f}}, 32}},
        {"L with two holes", {ell, 0.3f, {{{6, 1.5f}, 0.6f}, {{1.5f, 7}, 0.6f}}, 16}},
        {"U with a hole in each leg",
         {u, 0.2f, {{{1.5f, 4}, 0.5f}, {{7.5f, 4}, 0.5f}, {{4.5f, 1}, 0.4f}}, 20}},
        {"fine circles", {rectangle, 0.2f, {{{0, 4}, 1.5f}}, 256}},
        {"grid of six holes",
         {rectangle,
          0.2f,
          {{{-1.5f, 1}, 0.6f},
           {{1.5f, 1}, 0.6f},
           {{-1.5f, 4}, 0.6f},
           {{1.5f, 4}, 0.6f},
           {{-1.5f, 7}, 0.6f},
           {{1.5f, 7}, 0.6f}},
          32}},
    };
}

class PlateMeshCase : public ::testing::TestWithParam<Case> {};

TEST_P(PlateMeshCase, TopCoversTheOutlineLessTheHoles) {
    const PlateShape& shape = GetParam().shape;
    PlateTriangulation top = TriangulatePlate(shape);
    ASSERT_FALSE(top.triangles.empty());
    // The holes are subtracted as the polygons that PlateHoleCircle returns, not as true circles.
    // Twelve corners on a radius of 0.5 enclose 0.75 where the circle has 0.785, a difference far
    // beyond the tolerance at the end.
    float expected = PolygonArea(shape.outline);
    for (const PlateHole& hole : shape.holes) {
        expected -= PolygonArea(PlateHoleCircle(hole, shape.segments));
    }
    float area = 0;
    for (size_t t = 0; t < top.triangles.size(); t += 3) {
        Vec2 a = top.points[top.triangles[t]];
        Vec2 b = top.points[top.triangles[t + 1]];
        Vec2 c = top.points[top.triangles[t + 2]];
        // Twice the signed area. Requiring it to be positive fixes one winding for the triangles,
        // whichever way the outline runs, and keeps a flipped triangle from cancelling others in
        // the sum. An overlap then makes the total too large and a gap too small.
        float twice = Cross2(b - a, c - a);
        EXPECT_GT(twice, 0) << "triangle " << t / 3 << " is folded or flat";
        area += twice / 2;
        // No triangle covers a hole.
        Vec2 centroid = (a + b + c) / 3;
        for (const PlateHole& hole : shape.holes) {
            // The straight sides of a hole's polygon cut inside its circle: with 12 corners on the
            // circle, their midpoints lie at 0.966 of the radius. Hence a bound of 0.9 and not 1.
            EXPECT_GT(Vec2::Distance(centroid, hole.center), hole.radius * 0.9f);
        }
    }
    EXPECT_NEAR(area, expected, expected * 1e-4f);
}

TEST_P(PlateMeshCase, IsAClosedSolidFacingOutward) {
    const PlateShape& shape = GetParam().shape;
    MeshData mesh = BuildPlateMesh(shape);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    // Every edge, by position, is walked once in each direction.
    using Key = std::tuple<float, float, float, float, float, float>;
    // Keyed by start and end position, so direction counts, unlike an undirected edge count. The
    // floats are compared exactly: vertices split for their normals must repeat the very same
    // coordinates to match.
    std::map<Key, int> edges;
    float volume = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = mesh.positions[mesh.indices[t + size_t(k)]];
            // Exact comparison on purpose: the top lies at y 0, the bottom at minus the thickness,
            // and no vertex may lie in between.
            EXPECT_TRUE(p[k].y == 0 || p[k].y == -shape.thickness);
        }
        Vec3 face = Vec3::Cross(p[1] - p[0], p[2] - p[0]);
        EXPECT_GT(Vec3::Dot(face, mesh.normals[mesh.indices[t]]), 0) << "triangle " << t / 3;
        // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
        // surface the parts outside the solid cancel, so the origin need not lie inside it. Inward
        // winding would turn the sum negative.
        volume += Vec3::Dot(p[0], Vec3::Cross(p[1], p[2])) / 6;
        for (int k = 0; k < 3; ++k) {
            Vec3 a = p[k];
            Vec3 b = p[(k + 1) % 3];
            ++edges[{a.x, a.y, a.z, b.x, b.y, b.z}];
        }
    }
    for (const auto& [edge, count] : edges) {
        auto [ax, ay, az, bx, by, bz] = edge;
        EXPECT_EQ(count, 1);
        auto back = edges.find({bx, by, bz, ax, ay, az});
        // Has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(back, edges.end()) << "open edge";
        EXPECT_EQ(back->second, 1);
    }
    // Outward faces give the solid's volume, positive.
    float area = PolygonArea(shape.outline);
    for (const PlateHole& hole : shape.holes) {
        area -= PolygonArea(PlateHoleCircle(hole, shape.segments));
    }
    // The tolerance scales with the solid: the plain plate has 72 * 0.2 = 14.4 and may be off by
    // 0.0144.
    EXPECT_NEAR(volume, area * shape.thickness, area * shape.thickness * 1e-3f);
}

// Test names may hold only letters, digits and underscores, so "L with two holes" becomes
// L_with_two_holes. The cast matters because isalnum is undefined for negative char values. Two
// case names must not become equal after the replacement.
INSTANTIATE_TEST_SUITE_P(Shapes, PlateMeshCase, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(PlateMeshCheck, NamesWhatIsWrong) {
    std::vector<Vec2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Bad {
        PlateShape shape;
        const char* field;
    };
    // Each row breaks one rule of an otherwise valid plate. The hole at x 3.7 with radius 0.5
    // reaches 4.2, past the edge at 4. The overlapping pair has centres 0.8 apart but radii that
    // add up to 1, and the later hole of the two is the one named.
    std::vector<Bad> bad{
        {{{{0, 0}, {4, 0}}, 0.2f, {}, 32}, "outline"},
        {{{{0, 0}, {4, 0}, {0, 4}, {4, 4}}, 0.2f, {}, 32}, "outline"}, // edges cross
        {{square, 0, {}, 32}, "thickness"},
        {{square, 0.2f, {}, 2}, "segments"},
        {{square, 0.2f, {{{6, 2}, 0.5f}}, 32}, "holes[0]"},                    // outside
        {{square, 0.2f, {{{3.7f, 2}, 0.5f}}, 32}, "holes[0]"},                 // reaches the rim
        {{square, 0.2f, {{{1, 2}, 0.5f}, {{1.8f, 2}, 0.5f}}, 32}, "holes[1]"}, // overlap
        {{square, 0.2f, {{{2, 2}, 0}}, 32}, "holes[0]"},
    };
    for (const Bad& b : bad) {
        std::string field;
        // An empty string means the shape is fine; otherwise it is the message, and field receives
        // the name of the offending part. BuildPlateMesh must answer the same shape with an empty
        // mesh.
        EXPECT_FALSE(CheckPlateShape(b.shape, field).empty()) << b.field;
        EXPECT_EQ(field, b.field);
        EXPECT_TRUE(BuildPlateMesh(b.shape).indices.empty());
    }
    std::string field;
    // The counterpart that must pass: a hole of radius 1 in the middle of the 4 by 4 square leaves
    // 1 unit on every side.
    EXPECT_EQ(CheckPlateShape({square, 0.2f, {{{2, 2}, 1}}, 32}, field), "");
}

} // namespace
} // namespace rv

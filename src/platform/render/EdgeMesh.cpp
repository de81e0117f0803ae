/*
 * Extracts the edges of a triangle mesh that may need smoothing on screen. Corners at the same
 * place are first welded to one number, then each triangle records its three sides under their
 * welded ends. Sorting brings the records of one edge together, and each such run is judged by the
 * planes its faces lie in. Runs inside a flat surface are dropped; the others become a quad.
 */
#include "platform/render/EdgeMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace rv {

namespace {

// Corners closer than this are one point (meshes repeat corners per face for flat shading).
constexpr float WELD = 1e-4f;
// Faces whose normals agree this well lie in one plane.
constexpr float SAME_PLANE = 0.9999f;

// A position rounded to whole WELD steps, so that nearly equal floats compare equal: 0.00008 and
// 0.00012 both fall in cell 1.
struct CornerKey {
    std::array<int64_t, 3> cell;
    bool operator==(const CornerKey&) const = default;
};
struct CornerHash {
    size_t operator()(const CornerKey& key) const {
        uint64_t h = 1469598103934665603ull;
        for (int64_t v : key.cell) {
            h = (h ^ uint64_t(v)) * 1099511628211ull;
        }
        return size_t(h);
    }
};

// The welded pair is ordered, so neighbours that run along the edge in opposite directions still
// match; from and to keep real vertices for reading positions.
struct FaceEdge {
    uint32_t low, high; // welded corners
    uint32_t from, to;  // vertices of the face, in its winding
    Vec3 normal;
};

} // namespace

EdgeMesh EdgeMesh::Build(const MeshData& mesh, bool folds) {
    EdgeMesh out;
    std::unordered_map<CornerKey, uint32_t, CornerHash> corners;
    std::vector<uint32_t> welded(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Vec3 p = mesh.positions[i];
        CornerKey key{{int64_t(std::llround(p.x / WELD)), int64_t(std::llround(p.y / WELD)),
                       int64_t(std::llround(p.z / WELD))}};
        // A new cell gets the next free number, while a repeated one keeps the number it was first
        // given.
        welded[i] = corners.emplace(key, uint32_t(corners.size())).first->second;
    }
    std::vector<FaceEdge> edges;
    edges.reserve(mesh.indices.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t v[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (v[0] >= welded.size() || v[1] >= welded.size() || v[2] >= welded.size()) {
            continue;
        }
        Vec3 a = mesh.positions[v[0]], b = mesh.positions[v[1]], c = mesh.positions[v[2]];
        Vec3 n = Vec3::Cross(b - a, c - a);
        float length = n.Length();
        // The cross product's length is twice the triangle's area; a triangle without area has no
        // usable normal.
        if (length < 1e-12f) {
            continue;
        }
        n = n * (1.0f / length);
        for (int k = 0; k < 3; ++k) {
            uint32_t from = v[k], to = v[(k + 1) % 3];
            uint32_t wa = welded[from], wb = welded[to];
            // A side whose ends weld together has no length to draw.
            if (wa == wb) {
                continue;
            }
            edges.push_back({std::min(wa, wb), std::max(wa, wb), from, to, n});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const FaceEdge& x, const FaceEdge& y) {
        return x.low != y.low ? x.low < y.low : x.high < y.high;
    });

    for (size_t begin = 0; begin < edges.size();) {
        size_t end = begin + 1;
        while (end < edges.size() && edges[end].low == edges[begin].low &&
               edges[end].high == edges[begin].high) {
            ++end;
        }
        // The distinct planes meeting here, with how many faces lie in each.
        Vec3 normals[2];
        int counts[2] = {0, 0};
        int planes = 0;
        for (size_t i = begin; i < end; ++i) {
            int found = -1;
            for (int p = 0; p < planes; ++p) {
                if (Vec3::Dot(normals[p], edges[i].normal) > SAME_PLANE) {
                    found = p;
                }
            }
            // Only two planes are kept, as a vertex has room for two normals; faces in a third
            // plane are not counted.
            if (found < 0 && planes < 2) {
                found = planes++;
                normals[found] = edges[i].normal;
            }
            if (found >= 0) {
                ++counts[found];
            }
        }
        const FaceEdge& first = edges[begin];
        begin = end;
        // Inside a flat (or two-sided flat) surface: every plane has faces on both sides.
        bool inside = counts[0] >= 2 && (planes == 1 || counts[1] >= 2);
        // A square's diagonal has counts 2 and 0 and is skipped. A cube's edge has 1 and 1 and
        // stays, as does a lone border with 1 and 0.
        if (inside) {
            continue;
        }
        bool rim = planes == 1;
        Vec3 a = normals[0], b = rim ? normals[0] : normals[1];
        Vec3 p = mesh.positions[first.from], q = mesh.positions[first.to];
        uint32_t base = uint32_t(out.vertices.size());
        float r = rim ? 1.0f : 0.0f;
        float f = folds ? 1.0f : 0.0f;
        // Each end appears twice, once per side. The direction from position to other reverses
        // between the ends, which the sign in end records.
        out.vertices.push_back({p, -1, q, 1, a, r, b, f});
        out.vertices.push_back({p, 1, q, 1, a, r, b, f});
        out.vertices.push_back({q, -1, p, -1, a, r, b, f});
        out.vertices.push_back({q, 1, p, -1, a, r, b, f});
        out.indices.insert(out.indices.end(),
                           {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    return out;
}

} // namespace rv

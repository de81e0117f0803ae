/*
 * Turns a flat outline with round holes into a plate whose top lies at y = 0 and whose underside
 * lies at minus the thickness; the y of a 2D point becomes z. The shape is checked first, then
 * each hole is joined to the outline by a bridge, so that one polygon remains for ear clipping.
 * The resulting triangles serve both caps, and walls are added along the outline and the holes.
 * Points are stored as the counter-clockwise outline followed by the hole circles, an order the
 * wall code relies on. A shape that fails the check yields an empty result.
 */
#include "platform/geometry/PlateMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv {

namespace {

constexpr int MIN_SEGMENTS = 3;
constexpr int MAX_SEGMENTS = 256;

// Positive when b lies counter-clockwise from a, zero when they are parallel. The orientation
// tests below build on this sign.
float Cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Twice the signed area; positive when counter-clockwise in (x, z).
float SignedArea2(const std::vector<Vec2>& polygon) {
    float sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vec2 a = polygon[i];
        Vec2 b = polygon[(i + 1) % polygon.size()];
        sum += Cross2(a, b);
    }
    return sum;
}

bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross2(b - a, c - a);
    float d2 = Cross2(b - a, d - a);
    float d3 = Cross2(d - c, a - c);
    float d4 = Cross2(d - c, b - c);
    // Each segment must have the other's ends strictly on opposite sides. Segments that merely
    // touch or lie on one line do not count, so edges that share a corner are not taken as
    // crossing.
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float lengthSq = Vec2::Dot(ab, ab);
    // Clamping t makes the nearest point an end of the segment when p lies beyond it; a segment of
    // no length is treated as the point a.
    float t = lengthSq > 0 ? Clamp01(Vec2::Dot(p - a, ab) / lengthSq) : 0;
    return Vec2::Distance(p, a + ab * t);
}

bool InsidePolygon(Vec2 p, const std::vector<Vec2>& polygon) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        Vec2 a = polygon[i];
        Vec2 b = polygon[j];
        // Counts the edges crossed by a ray from p toward +x; an odd number means inside. Using >
        // at both ends counts a corner shared by two edges once, and skips level edges, so b.y -
        // a.y is not zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
            inside = !inside;
        }
    }
    return inside;
}

// Inclusive of the edges, for a counter-clockwise triangle.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
    // The tolerance widens the triangle a little, so a point that rounding pushed just past an
    // edge still counts as in.
    return Cross2(b - a, p - a) >= -eps && Cross2(c - b, p - b) >= -eps &&
           Cross2(a - c, p - c) >= -eps;
}

// Ear quality: area over the squared longest side, so that slivers come last.
float EarQuality(Vec2 a, Vec2 b, Vec2 c) {
    float longest =
        std::max({Vec2::Dot(b - a, b - a), Vec2::Dot(c - b, c - b), Vec2::Dot(a - c, a - c)});
    // A right triangle with sides 3, 4, 5 scores 12 / 25 = 0.48, while one 10 long and 0.1 high
    // scores about 0.01. Dividing by the squared length makes the score independent of size.
    return longest > 0 ? Cross2(b - a, c - a) / longest : 0;
}

// Whether direction d leaves vertex i of the counter-clockwise polygon into its inside.
bool IntoPolygon(const std::vector<uint32_t>& polygon, const std::vector<Vec2>& points, size_t i,
                 Vec2 d) {
    size_t n = polygon.size();
    Vec2 p = points[polygon[i]];
    Vec2 toNext = points[polygon[(i + 1) % n]] - p;
    Vec2 toPrev = points[polygon[(i + n - 1) % n]] - p;
    // At a convex corner the inside is the wedge turning from the next edge to the previous one,
    // and d must lie strictly within it.
    if (Cross2(toNext, toPrev) > 0) {
        return Cross2(toNext, d) > 0 && Cross2(d, toPrev) > 0;
    }
    // At a reflex or straight corner it is easier to test the outside wedge and negate. Directions
    // along either edge count as outside, so a bridge cannot run on top of an edge.
    return !(Cross2(toPrev, d) >= 0 && Cross2(d, toNext) >= 0);
}

// Whether the open segment (a, b) meets the loop's edges or passes through a vertex that is
// not one of its ends.
bool Blocked(Vec2 a, Vec2 b, const std::vector<uint32_t>& loop, const std::vector<Vec2>& points,
             float eps) {
    for (size_t i = 0; i < loop.size(); ++i) {
        Vec2 c = points[loop[i]];
        Vec2 d = points[loop[(i + 1) % loop.size()]];
        if (SegmentsCross(a, b, c, d)) {
            return true;
        }
        // The ends are recognised by position, not by index, because earlier bridges leave the
        // same point in the loop twice and its copies must not block the segment.
        if (c != a && c != b && DistanceToSegment(c, a, b) <= eps) {
            return true;
        }
    }
    return false;
}

// Links a hole into the counter-clockwise polygon by the shortest bridge that crosses
// nothing: the result is one polygon that runs round the hole clockwise. The holes not yet
// linked must not be crossed either.
void BridgeHole(std::vector<uint32_t>& polygon, const std::vector<Vec2>& points,
                const std::vector<uint32_t>& hole, const std::vector<std::vector<uint32_t>>& later,
                float eps) {
    struct Candidate {
        float length;
        size_t vertex; // in the polygon
        size_t onHole;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vec2 p = points[polygon[i]];
        size_t nearest = 0;
        for (size_t k = 1; k < hole.size(); ++k) {
            if (Vec2::Distance(points[hole[k]], p) < Vec2::Distance(points[hole[nearest]], p)) {
                nearest = k;
            }
        }
        // One candidate per polygon vertex, paired with the hole vertex nearest to it, keeps the
        // list short.
        candidates.push_back({Vec2::Distance(points[hole[nearest]], p), i, nearest});
    }
    // The stable sort keeps polygon order among equal lengths, so the same shape gives the same
    // bridges each time.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.length < b.length; });
    for (const Candidate& c : candidates) {
        Vec2 from = points[hole[c.onHole]];
        Vec2 to = points[polygon[c.vertex]];
        // The direction test also tells apart two copies of one point left by an earlier bridge:
        // they have different neighbours, and the bridge may only leave from the copy whose wedge
        // it lies in.
        if (!IntoPolygon(polygon, points, c.vertex, from - to) ||
            Blocked(from, to, polygon, points, eps) || Blocked(from, to, hole, points, eps)) {
            continue;
        }
        bool crossesLater = false;
        for (const std::vector<uint32_t>& other : later) {
            crossesLater = crossesLater || Blocked(from, to, other, points, eps);
        }
        if (crossesLater) {
            continue;
        }
        // Both ends of the bridge appear twice, hence the 2 extra. Polygon 0, 1, 2, 3 and hole 4,
        // 5, 6 joined from 1 to 4 become 0, 1, 4, 6, 5, 4, 1, 2, 3.
        std::vector<uint32_t> merged;
        merged.reserve(polygon.size() + hole.size() + 2);
        merged.insert(merged.end(), polygon.begin(), polygon.begin() + long(c.vertex) + 1);
        // Clockwise round the hole, from the bridge's end back to it.
        for (size_t k = 0; k <= hole.size(); ++k) {
            merged.push_back(hole[(c.onHole + hole.size() - k % hole.size()) % hole.size()]);
        }
        merged.push_back(polygon[c.vertex]);
        merged.insert(merged.end(), polygon.begin() + long(c.vertex) + 1, polygon.end());
        polygon = std::move(merged);
        return;
    }
}

// Ear clipping of a counter-clockwise polygon that may touch itself at bridge vertices.
void ClipEars(std::vector<uint32_t> polygon, const std::vector<Vec2>& points, float eps,
              std::vector<uint32_t>& triangles) {
    // Each round scans all corners for the best ear, emits it and removes its tip. Taking the best
    // one instead of the first avoids needless slivers.
    while (polygon.size() > 3) {
        size_t n = polygon.size();
        size_t best = n;
        float bestQuality = 0;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = points[polygon[(i + n - 1) % n]];
            Vec2 b = points[polygon[i]];
            Vec2 c = points[polygon[(i + 1) % n]];
            // Reflex and nearly flat corners cannot be ears; a triangle there would lie outside
            // the polygon or have next to no area.
            if (Cross2(b - a, c - b) <= eps) {
                continue;
            }
            float quality = EarQuality(a, b, c);
            // Cheap comparison first: the scan for points inside, which visits the whole polygon,
            // is only made for a corner that would beat the best so far.
            if (best != n && quality <= bestQuality) {
                continue;
            }
            bool blocked = false;
            for (size_t k = 0; k < n && !blocked; ++k) {
                Vec2 q = points[polygon[k]];
                // Compared by position, since the bridge copies of a corner lie exactly on it and
                // the inclusive triangle test would reject the ear because of them.
                if (q == a || q == b || q == c) {
                    continue;
                }
                blocked = InTriangle(q, a, b, c, eps);
            }
            if (!blocked) {
                best = i;
                bestQuality = quality;
            }
        }
        if (best == n) {
            // Only flat or folded corners remain (rounding): drop the flattest one.
            float flattest = std::numeric_limits<float>::max();
            for (size_t i = 0; i < n; ++i) {
                Vec2 a = points[polygon[(i + n - 1) % n]];
                Vec2 b = points[polygon[i]];
                Vec2 c = points[polygon[(i + 1) % n]];
                float turn = std::fabs(Cross2(b - a, c - b));
                if (turn < flattest) {
                    flattest = turn;
                    best = i;
                }
            }
            // No triangle is emitted here, but the polygon still shrinks by one corner, so the
            // loop ends whatever the rounding.
            polygon.erase(polygon.begin() + long(best));
            continue;
        }
        // Previous, tip, next keeps the counter-clockwise order of the polygon.
        triangles.push_back(polygon[(best + n - 1) % n]);
        triangles.push_back(polygon[best]);
        triangles.push_back(polygon[(best + 1) % n]);
        polygon.erase(polygon.begin() + long(best));
    }
    if (polygon.size() == 3) {
        Vec2 a = points[polygon[0]];
        Vec2 b = points[polygon[1]];
        Vec2 c = points[polygon[2]];
        // The last three corners pass the same area test as the ears, so a collapsed remainder
        // adds nothing.
        if (Cross2(b - a, c - a) > eps) {
            triangles.insert(triangles.end(), polygon.begin(), polygon.end());
        }
    }
}

// Appends to a mesh it holds by reference, so the mesh must outlive the writer. Triangles name
// vertices by the index that Vertex returned.
class MeshWriter {
public:
    explicit MeshWriter(MeshData& mesh) : mesh_(mesh) {}

    uint32_t Vertex(Vec3 position, Vec3 normal, Vec2 uv) {
        mesh_.positions.push_back(position);
        mesh_.normals.push_back(normal);
        mesh_.uvs.push_back(uv);
        return uint32_t(mesh_.positions.size() - 1);
    }
    // Winds the triangle so that its face points along `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
        Vec3 pa = mesh_.positions[a];
        Vec3 face = Vec3::Cross(mesh_.positions[b] - pa, mesh_.positions[c] - pa);
        // Lets callers ignore winding. Counter-clockwise in (x, z) means facing down in 3D, as x ×
        // z = -y, so the top cap's triangles are swapped here and the bottom cap's are kept.
        if (Vec3::Dot(face, outward) < 0) {
            std::swap(b, c);
        }
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // A wall quad from the top edge (a, b) down to the bottom edge; normals per corner.
    void Wall(Vec2 a, Vec2 b, Vec3 normalA, Vec3 normalB, float bottom, float u0, float u1) {
        // Each wall has its own four vertices, as u and the normals may differ from those of its
        // neighbour at the same place. The texture's v is the height itself, from 0 down to the
        // negative bottom.
        uint32_t ta = Vertex({a.x, 0, a.y}, normalA, {u0, 0});
        uint32_t tb = Vertex({b.x, 0, b.y}, normalB, {u1, 0});
        uint32_t ba = Vertex({a.x, bottom, a.y}, normalA, {u0, bottom});
        uint32_t bb = Vertex({b.x, bottom, b.y}, normalB, {u1, bottom});
        Vec3 outward = (normalA + normalB).Normalized();
        Triangle(ta, tb, bb, outward);
        Triangle(ta, bb, ba, outward);
    }

private:
    MeshData& mesh_;
};

} // namespace

// Goes counter-clockwise from +x without repeating the first point: 4 segments and radius 1 give
// offsets (1, 0), (0, 1), (-1, 0), (0, -1). Caps and hole walls both take their points from here,
// so their edges coincide.
std::vector<Vec2> PlateHoleCircle(const PlateHole& hole, int segments) {
    std::vector<Vec2> circle;
    circle.reserve(size_t(segments));
    for (int k = 0; k < segments; ++k) {
        float angle = 2 * PI * float(k) / float(segments);
        circle.push_back(hole.center + Vec2{std::cos(angle), std::sin(angle)} * hole.radius);
    }
    return circle;
}

// Returns the first problem as text and names the part at fault in `field`; both are empty for a
// valid shape. The outline comes first because the tests on the holes measure against it.
std::string CheckPlateShape(const PlateShape& shape, std::string& field) {
    const std::vector<Vec2>& outline = shape.outline;
    field = "outline";
    if (outline.size() < 3) {
        return "needs at least three points";
    }
    for (size_t i = 0; i < outline.size(); ++i) {
        if (outline[i] == outline[(i + 1) % outline.size()]) {
            return "point " + std::to_string(i) + " repeats the next one";
        }
    }
    if (SignedArea2(outline) == 0) {
        return "encloses no area";
    }
    for (size_t i = 0; i < outline.size(); ++i) {
        for (size_t j = i + 2; j < outline.size(); ++j) {
            // Neighbouring edges share a corner and are not compared: j starts two on, and this
            // skips the first and last edge, which meet where the outline closes.
            if (i == 0 && j == outline.size() - 1) {
                continue;
            }
            if (SegmentsCross(outline[i], outline[i + 1], outline[j],
                              outline[(j + 1) % outline.size()])) {
                return "edges " + std::to_string(i) + " and " + std::to_string(j) + " cross";
            }
        }
    }
    field = "thickness";
    // Written as a negated comparison so that NaN is refused too; the hole radius is tested the
    // same way.
    if (!(shape.thickness > 0)) {
        return "must be above 0";
    }
    field = "segments";
    if (shape.segments < MIN_SEGMENTS || shape.segments > MAX_SEGMENTS) {
        return "must lie between 3 and 256";
    }
    for (size_t h = 0; h < shape.holes.size(); ++h) {
        const PlateHole& hole = shape.holes[h];
        field = "holes[" + std::to_string(h) + "]";
        if (!(hole.radius > 0)) {
            return "radius must be above 0";
        }
        if (!InsidePolygon(hole.center, outline)) {
            return "centre lies outside the outline";
        }
        for (size_t i = 0; i < outline.size(); ++i) {
            // Touching counts as reaching, so some material is left between hole and edge. The
            // centre is known to be inside, so distance to the edges settles the matter.
            if (DistanceToSegment(hole.center, outline[i], outline[(i + 1) % outline.size()]) <=
                hole.radius) {
                return "reaches the outline";
            }
        }
        // Looking only at earlier holes tests each pair once. Radii 1 and 2 at a distance of 3
        // just touch and are refused.
        for (size_t k = 0; k < h; ++k) {
            const PlateHole& other = shape.holes[k];
            if (Vec2::Distance(hole.center, other.center) <= hole.radius + other.radius) {
                return "overlaps holes[" + std::to_string(k) + "]";
            }
        }
    }
    field.clear();
    return {};
}

PlateTriangulation TriangulatePlate(const PlateShape& shape) {
    PlateTriangulation out;
    std::string field;
    if (!CheckPlateShape(shape, field).empty()) {
        return out;
    }
    out.points = shape.outline;
    // The bridging and clipping steps take the inside to be on the left of each edge, so a
    // clockwise outline is turned round.
    if (SignedArea2(out.points) < 0) {
        std::reverse(out.points.begin(), out.points.end());
    }
    std::vector<uint32_t> polygon(out.points.size());
    for (size_t i = 0; i < polygon.size(); ++i) {
        polygon[i] = uint32_t(i);
    }
    float extent = 0;
    for (Vec2 p : out.points) {
        extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    }
    // Tolerances grow with the coordinates: this one is compared with cross products, which are
    // areas and scale with the square, the next with distances. An extent of 2 gives 4e-7 and
    // 2e-6.
    float eps = extent * extent * 1e-7f;
    float lengthEps = extent * 1e-6f;

    std::vector<std::vector<uint32_t>> holes;
    for (const PlateHole& hole : shape.holes) {
        std::vector<uint32_t> indices;
        for (Vec2 p : PlateHoleCircle(hole, shape.segments)) {
            indices.push_back(uint32_t(out.points.size()));
            out.points.push_back(p);
        }
        holes.push_back(std::move(indices));
    }
    for (size_t h = 0; h < holes.size(); ++h) {
        // Holes still to come are passed along so that this bridge does not cut through them;
        // those already linked are part of the polygon and tested with it.
        std::vector<std::vector<uint32_t>> later(holes.begin() + long(h) + 1, holes.end());
        BridgeHole(polygon, out.points, holes[h], later, lengthEps);
    }
    ClipEars(std::move(polygon), out.points, eps, out.triangles);
    return out;
}

MeshData BuildPlateMesh(const PlateShape& shape) {
    MeshData mesh;
    PlateTriangulation top = TriangulatePlate(shape);
    if (top.triangles.empty()) {
        return mesh;
    }
    MeshWriter writer(mesh);
    const float bottom = -shape.thickness;
    const Vec3 up{0, 1, 0};
    const Vec3 down{0, -1, 0};

    // The same triangles are written twice over separate vertices, as the normals are opposite.
    // `first` shifts the indices to the points of the current cap.
    for (float y : {0.0f, bottom}) {
        Vec3 normal = y == 0 ? up : down;
        uint32_t first = uint32_t(mesh.positions.size());
        for (Vec2 p : top.points) {
            writer.Vertex({p.x, y, p.y}, normal, {p.x, p.y});
        }
        for (size_t t = 0; t < top.triangles.size(); t += 3) {
            writer.Triangle(first + top.triangles[t], first + top.triangles[t + 1],
                            first + top.triangles[t + 2], normal);
        }
    }

    // Outer rim: the outline is counter-clockwise in top.points, so outward is to the right.
    size_t outlineCount = shape.outline.size();
    float u = 0;
    for (size_t i = 0; i < outlineCount; ++i) {
        Vec2 a = top.points[i];
        Vec2 b = top.points[(i + 1) % outlineCount];
        Vec2 d = b - a;
        // For an edge along +x of a counter-clockwise outline the inside is toward +z, and (d.y,
        // 0, -d.x) gives (0, 0, -1), away from it.
        Vec3 outward = Vec3{d.y, 0, -d.x}.Normalized();
        float length = d.Length();
        writer.Wall(a, b, outward, outward, bottom, u, u + length);
        // The running length lets the texture continue from wall to wall without a jump or
        // stretching.
        u += length;
    }

    // Hole walls face the hole's axis; normals per corner so they shade round.
    for (const PlateHole& hole : shape.holes) {
        std::vector<Vec2> circle = PlateHoleCircle(hole, shape.segments);
        float arc = 2 * PI * hole.radius / float(shape.segments);
        for (size_t k = 0; k < circle.size(); ++k) {
            Vec2 a = circle[k];
            Vec2 b = circle[(k + 1) % circle.size()];
            Vec2 na = (hole.center - a).Normalized();
            Vec2 nb = (hole.center - b).Normalized();
            // The corner index wraps but u does not, so the last wall runs on to the full
            // circumference instead of back to 0. With radius 1 and 4 segments each wall covers
            // about 1.57.
            writer.Wall(a, b, {na.x, 0, na.y}, {nb.x, 0, nb.y}, bottom, arc * float(k),
                        arc * float(k + 1));
        }
    }
    return mesh;
}

} // namespace rv

/*
 * Turns the authored plate fields into a PlateShape, which is checked on load and cut into
 * triangles on demand. Mesh keeps the triangles together with the numbers ShapeKey listed for
 * them, so fields may be changed directly and the next call rebuilds. BuildShape goes through the
 * same cache.
 */
#include "platform/physics/TablePlate.h"

#include "platform/core/FieldReader.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsShape.h"

#include <cmath>

namespace rv {

void TablePlate::Hole::Load(FieldReader& reader) {
    reader.Read("center", center);
    reader.Read("radius", radius);
}

void TablePlate::Load(FieldReader& reader) {
    Collider::Load(reader);
    reader.Read("outline", outline);
    reader.Read("thickness", thickness);
    reader.Read("holes", holes);
    reader.Read("segments", segments);
    reader.Read("rimMaterial", rimMaterial);
    std::string field;
    // The check needs all fields read first. An error path such as "holes[2].radius" is filed
    // under "holes" while the message keeps the whole path.
    std::string problem = CheckPlateShape(Shape(), field);
    if (!problem.empty()) {
        reader.Error(field.substr(0, field.find('[')), field + " " + problem);
    }
}

PlateShape TablePlate::Shape() const {
    PlateShape shape;
    shape.outline = outline;
    shape.thickness = thickness;
    shape.segments = segments;
    for (const Hole& hole : holes) {
        shape.holes.push_back({hole.center, hole.radius});
    }
    return shape;
}

const MeshData& TablePlate::Mesh() const {
    std::vector<float> key;
    ShapeKey(key);
    // The stored key starts empty and a fresh one holds at least two numbers, so the first call
    // builds.
    if (key != meshKey_) {
        meshKey_ = std::move(key);
        mesh_ = BuildPlateMesh(Shape());
    }
    return mesh_;
}

const TablePlate::Hole* TablePlate::RimHole(Vec2 at, float tolerance) const {
    for (const Hole& hole : holes) {
        // Measures from the circle, not the disc: radius 0.5 and tolerance 0.01 accept distances
        // of about 0.49 to 0.51, never the middle.
        if (std::fabs(Vec2::Distance(at, hole.center) - hole.radius) <= tolerance) {
            return &hole;
        }
    }
    return nullptr;
}

std::unique_ptr<PhysicsShape> TablePlate::BuildShape(Vec3 scale, bool convexOnly) const {
    return PhysicsShape::Mesh(Mesh(), scale, convexOnly);
}

void TablePlate::ShapeKey(std::vector<float>& key) const {
    key.insert(key.end(), {thickness, float(segments)});
    for (Vec2 p : outline) {
        key.insert(key.end(), {p.x, p.y});
    }
    for (const Hole& hole : holes) {
        key.insert(key.end(), {hole.center.x, hole.center.y, hole.radius});
    }
}

} // namespace rv

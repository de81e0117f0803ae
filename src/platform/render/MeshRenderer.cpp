/*
 * Ties a scene object to a shared mesh and material and registers it with the RenderWorld for as
 * long as it exists. Load fills in the shape, material and dimensions but builds nothing. The mesh
 * is fetched from the RenderWorld's library when GetMesh first needs it and is then kept, so later
 * changes to the shape fields have no effect until RefreshMesh drops it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/geometry/MeshBuilder.h"
#include "platform/physics/TablePlate.h"
#include "platform/render/RenderWorld.h"

namespace rv {

void MeshRenderer::Load(FieldReader& reader) {
    reader.ReadEnum("mesh", mesh,
                    {{"box", Shape::Box},
                     {"sphere", Shape::Sphere},
                     {"cylinder", Shape::Cylinder},
                     {"quad", Shape::Quad},
                     {"ring", Shape::Ring},
                     {"plate", Shape::Plate}});
    reader.Read("material", material);
    MeshBuilder::ReadDimensions(reader, size, radius, innerRadius, height, segments);
}

void MeshRenderer::OnCreate() {
    Context().Get<RenderWorld>().Add(this);
}

void MeshRenderer::OnDestroy() {
    Context().Get<RenderWorld>().Remove(this);
}

const Mesh* MeshRenderer::GetMesh() const {
    // The cached pointer is mutable, so this const method, and Bounds through it, can fill it on
    // first use.
    if (mesh_) {
        return mesh_.get();
    }
    MeshLibrary& library = Context().Get<RenderWorld>().meshes;
    // Each key holds just the numbers its shape uses, so renderers that differ in an unused field
    // still share a mesh: two spheres of radius 0.5 and 32 segments match whatever their height. A
    // number that affects the built shape must be in the key, or different shapes would get the
    // same mesh.
    switch (mesh) {
    case Shape::Box:
        mesh_ = library.Get(mesh, {size.x, size.y, size.z}, [&] { return MeshBuilder::Box(size); });
        break;
    case Shape::Sphere:
        mesh_ = library.Get(mesh, {radius, float(segments)},
                            [&] { return MeshBuilder::Sphere(radius, segments); });
        break;
    case Shape::Cylinder:
        mesh_ = library.Get(mesh, {radius, height, float(segments)},
                            [&] { return MeshBuilder::Cylinder(radius, height, segments); });
        break;
    case Shape::Quad:
        mesh_ = library.Get(mesh, {size.x, size.y}, [&] {
            return MeshBuilder::Quad({size.x, size.y});
        });
        break;
    case Shape::Ring:
        mesh_ = library.Get(mesh, {innerRadius, radius, float(segments)},
                            [&] { return MeshBuilder::Ring(innerRadius, radius, segments); });
        break;
    case Shape::Plate: {
        // The very triangles of the plate's collider, so the ball rolls on what is drawn.
        const TablePlate* plate = Object().GetComponent<TablePlate>();
        // With no TablePlate on the object the key stays empty and the mesh has no triangles, so
        // callers still get a valid pointer.
        std::vector<float> key;
        if (plate) {
            plate->ShapeKey(key);
        }
        mesh_ = library.Get(mesh, std::move(key),
                            [plate] { return plate ? plate->Mesh() : MeshData{}; });
        break;
    }
    }
    return mesh_.get();
}

Mat4 MeshRenderer::LocalToWorld() const {
    const Transform& t = GetTransform();
    return Mat4::FromTrs(t.Position(), t.Rotation(), t.LossyScale());
}

Aabb MeshRenderer::Bounds() const {
    // Builds the mesh if it is not held yet, and places it by the transform's own pose rather than
    // the one from Drawn().
    return GetMesh()->bounds.Transformed(LocalToWorld());
}

Material& MeshRenderer::MakeMaterialUnique() {
    // Each call makes a new copy, so a reference kept from an earlier call no longer changes this
    // renderer. With no material set, the copy starts from the defaults.
    material = std::make_shared<Material>(material ? *material : Material{});
    return *material;
}

} // namespace rv

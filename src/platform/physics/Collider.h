#pragma once
// Base of every collider: a shape on an object, solid or a trigger volume, with a surface
// material. A collider belongs to the nearest Rigidbody on its object or an ancestor (all of
// a body's colliders form one compound shape); without one it is static. Colliders of
// inactive objects, and disabled colliders, leave the physics world until they come back.
//
// Scene fields of every collider: "isTrigger" (bool, default false), "material" (the name of
// a "physicsMaterials" resource; settings.physics.defaultMaterial when absent).
//
// The engine reads the authored fields when the collider joins the world and whenever its
// transform or one up its hierarchy changes; a still collider costs a step nothing. After
// changing a field at run time (size, radius, isTrigger, material...) call FieldsChanged.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <memory>
#include <vector>

class btCollisionObject;

namespace rv {

class PhysicsShape;
class PhysicsWorld;
struct PhysicsMaterial;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    std::shared_ptr<PhysicsMaterial> material;

    // The body this collider is part of, or nullptr when it is static (as of the last step).
    Rigidbody* AttachedRigidbody() const { return owner_; }
    // The object's world scale the shape was last built with.
    Vec3 BuiltScale() const { return builtScale_; }

    // The authored fields are read again before the next step.
    void FieldsChanged();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnHierarchyChanged() override;

    // The shape in the object's local space with the object's world scale applied, in world
    // units. convexOnly: for a moving body or a trigger, where only convex shapes work.
    virtual std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const = 0;
    // Offset of the shape from the object's origin, in the object's local units.
    virtual Vec3 ShapeCenter() const { return {}; }
    // The authored numbers the shape is made of; a change of any rebuilds it.
    virtual void ShapeKey(std::vector<float>& key) const = 0;
    // Whether the shape costs enough to build (triangles, their tree and edge map) that
    // colliders of one type with the same key and scale share one, kept by the world for
    // later copies.
    virtual bool SharesShape() const { return false; }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    PhysicsWorld* world_ = nullptr;
    // Creation order in the world: contact pairs and event order are keyed by it.
    uint64_t serial_ = 0;
    Rigidbody* owner_ = nullptr;
    bool inWorld_ = false;
    // What the shape was built from, to see run-time changes.
    std::vector<float> builtKey_;
    bool builtTrigger_ = false;
    bool builtConvexOnly_ = false;
    Vec3 builtScale_{};
    Vec3 builtPosition_{}; // world pose (static) or the pose in the body's frame
    Quat builtRotation_{};
    std::shared_ptr<PhysicsMaterial> builtMaterial_;
    // In line with the scene as of the last sync; the owner and placement then found are
    // kept while neither the transforms up to the root nor the world's bodies change: most
    // colliders never move.
    bool synced_ = false;
    bool syncedEnabled_ = false;
    // Waiting in the world's list of colliders to look at before the next step.
    bool queued_ = false;
    bool watching_ = false;
    uint64_t placedVersion_ = 0;
    uint64_t placedBodies_ = 0;
    Rigidbody* placedOwner_ = nullptr;
    Vec3 placedPosition_{};
    Quat placedRotation_{};
    Vec3 placedScale_{};
    std::shared_ptr<const PhysicsShape> shape_;
    // The static solid or the trigger volume; a body's solid part lives in its compound.
    std::unique_ptr<btCollisionObject> object_;
};

} // namespace rv

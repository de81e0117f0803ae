/*
 * Ties a collider's lifetime to the physics world. Creation registers it; later changes only queue
 * it, and the Bullet object is updated when the world syncs its colliders in the next step.
 */
#include "platform/physics/Collider.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsWorld.h"

namespace rv {

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) {
        world_->Remove(this);
    }
}

void Collider::Load(FieldReader& reader) {
    reader.Read("isTrigger", isTrigger);
    reader.Read("material", material);
}

void Collider::OnCreate() {
    world_ = &Context().Get<PhysicsWorld>();
    world_->Add(this);
    Object().WatchHierarchy(true);
    watching_ = true;
}

void Collider::OnDestroy() {
    if (watching_) {
        Object().WatchHierarchy(false);
        watching_ = false;
    }
    if (world_) {
        // Only queued here; leaving the world's lists waits for the destructor.
        world_->Changed(this);
    }
}

void Collider::OnHierarchyChanged() {
    if (world_) {
        world_->Changed(this);
    }
}

void Collider::FieldsChanged() {
    // Without this the sync would skip the collider, since its transform has not changed.
    synced_ = false;
    if (world_) {
        world_->Changed(this);
    }
}

} // namespace rv

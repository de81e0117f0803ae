/*
 * Keeps local position, rotation and scale per node and works out world values on demand by
 * recursing through the parents, so no cached pose can go stale. World setters convert into the
 * parent's space and hand over to the local setters, which end in Changed. Changed counts the edit
 * on this node and then raises the world version of its whole subtree. Re-parenting edits the
 * children list and the parent pointer together, since each must mirror the other.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace rv {

void Transform::Changed() {
    ++version_;
    WorldChanged();
}

void Transform::WorldChanged() {
    // The node's own version_ stays as it is for the children: their local values did not change,
    // only where these put them in the world.
    ++worldVersion_;
    owner_.HierarchyChanged();
    for (Transform* child : children_) {
        child->WorldChanged();
    }
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    Changed();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
}

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 worldPosition) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition);
}

Quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat worldRotation) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * worldRotation : worldRotation);
}

Vec3 Transform::LossyScale() const {
    return parent_ ? Vec3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return Position() + Rotation() * Vec3::Scale(LossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 scaled = Rotation().Inverse() * (world - Position());
    Vec3 s = LossyScale();
    // An axis scaled to zero has lost its coordinate, so it gives 0 instead of a division by zero.
    // Example without rotation: origin x 10, scale 2, world x 14 gives (14 - 10) / 2 = 2.
    return {s.x != 0 ? scaled.x / s.x : 0, s.y != 0 ? scaled.y / s.y : 0,
            s.z != 0 ? scaled.z / s.z : 0};
}

void Transform::DetachFromParent() {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    // Erase-remove keeps the order of the remaining siblings, which indexes into Child and the
    // first match in Find depend on.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    owner_.GetScene().StructureChanged();
    WorldChanged();
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    // Without children this cannot be an ancestor of the parent: no walk up a deep tree.
    if (parent == parent_ || parent == this ||
        (parent && !children_.empty() && parent->IsChildOf(*this)) ||
        (parent && parent->owner_.IsDestroyed())) {
        // A refused move returns silently, with the parent, the pose and both versions untouched.
        // Refusing itself and its own descendants keeps the hierarchy free of cycles, on which
        // every walk to the root relies to end.
        return;
    }
    // World poses cost a walk to the root; only a move that keeps them needs them.
    Vec3 worldPosition, worldScale;
    Quat worldRotation;
    if (keepWorld) {
        // Must be read before the detach, because afterwards the old parent no longer takes part
        // in the result.
        worldPosition = Position();
        worldRotation = Rotation();
        worldScale = LossyScale();
    }
    DetachFromParent();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        owner_.GetScene().StructureChanged();
    }
    owner_.ParentChanged();
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // The new parent is already in place, so the setters convert against it. A world scale of
        // 2 under a parent scaled by 4 becomes a local 0.5; a parent axis of 0 gives 0.
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
        SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0});
    }
    Changed();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts and "." stay on the current node, so "A//B" equals "A/B" and an empty path
        // returns this transform itself.
        if (name.empty() || name == ".") {
            continue;
        }
        const Transform* next = nullptr;
        // Among children of the same name the first one wins, and the search does not come back to
        // try another if the rest of the path fails below it.
        for (Transform* child : current->children_) {
            if (child->owner_.name == name) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

// The walk starts at this transform, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace rv

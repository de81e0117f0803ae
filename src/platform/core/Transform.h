#pragma once
// Position, rotation and scale of a GameObject within its parent, and the hierarchy.

#include "platform/math/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rv {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    void SetPosition(Vec3 worldPosition);
    Quat Rotation() const;
    void SetRotation(Quat worldRotation);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // Product of the scales down the hierarchy (exact without rotated, non-uniform parents).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }
    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    Transform* Parent() const { return parent_; }
    // Re-parents; with keepWorld the world pose is kept, else the local one.
    void SetParent(Transform* parent, bool keepWorld = true);
    size_t ChildCount() const { return children_.size(); }
    Transform* Child(size_t i) const { return children_[i]; }
    const std::vector<Transform*>& Children() const { return children_; }
    // Descendant by a "A/B/C" path of names; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    // Bumped on every change of this transform, so observers (physics) can see teleports.
    unsigned Version() const { return version_; }
    // Grows whenever the world pose may have changed: this transform, an ancestor, or the
    // parent itself. Kept up to date by each change, so reading it walks nothing.
    uint64_t WorldVersion() const { return worldVersion_; }

private:
    friend class Scene;
    void DetachFromParent();
    void Changed();
    void WorldChanged();

    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned version_ = 0;
    uint64_t worldVersion_ = 0;
};

} // namespace rv

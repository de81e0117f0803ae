#pragma once
// A body moved by the physics world. Its shape is the compound of every Collider on its
// object and on descendants that have no nearer Rigidbody; its centre of mass is its
// object's origin. After each fixed step the engine writes the body's pose to the object's
// transform; setting that transform's world position or rotation from game code teleports
// the body there before the next step (a kinematic body teleported so does not push).
//
// Scene fields: "mass" (default 1, above 0), "drag" (share of the linear speed lost per
// second, 0..1, default 0), "angularDrag" (the same for spin, default 0.05), "isKinematic"
// (default false), "useGravity" (default true), "freezePosition" and "freezeRotation" ([x, y,
// z] of bools, world axes, default all false), "continuousCollision" (sweep fast motion so
// that it cannot pass through thin walls, default false).
//
// Speeds are world units per second; angular velocities radians per second.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <memory>
#include <optional>
#include <vector>

class btCompoundShape;
class btRigidBody;

namespace rv {

class Collider;
class PhysicsWorld;

// World axes a body may not move along (position) or turn about (rotation): x, y, z.
struct RigidbodyConstraints {
    bool freezePosition[3] = {false, false, false};
    bool freezeRotation[3] = {false, false, false};

    static RigidbodyConstraints All();
    bool Any() const;
    bool operator==(const RigidbodyConstraints&) const = default;
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    RigidbodyConstraints constraints;
    bool continuousCollision = false;

    Vec3 Position() const;
    Quat Rotation() const;
    // Exactly zero while the body sleeps.
    Vec3 Velocity() const;
    // Replaces the velocity (frozen axes stay 0). A non-zero velocity wakes the body; zero
    // leaves a sleeping body asleep.
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);
    // Teleports: the same as setting the object's world position or rotation.
    void SetPosition(Vec3 position);
    void SetRotation(Quat rotation);
    // A continuous force: force / mass is integrated by the next step, then it is gone. Wakes
    // the body.
    void AddForce(Vec3 force);

    bool IsKinematic() const { return isKinematic; }
    // A kinematic body is moved only by MovePosition / MoveRotation and by teleports; it pushes
    // dynamic bodies and is not pushed back. Turning it dynamic wakes it.
    void SetKinematic(bool kinematic);
    // Carries a kinematic body to this pose through the next step, so that it pushes what
    // it meets on the way (a later request in the same frame replaces the earlier one). A
    // dynamic body is placed there at the next step, keeping its velocity.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    const RigidbodyConstraints& Constraints() const { return constraints; }
    void SetConstraints(const RigidbodyConstraints& c);
    void FreezeAll() { SetConstraints(RigidbodyConstraints::All()); }
    // Frees every axis.
    void ClearConstraints() { SetConstraints({}); }

    // The pose to draw this frame, between the poses before and after the last step by the
    // share of a step the game time has run past it, so that motion looks even at any frame
    // rate. A body placed since the last step is drawn where it was put. Game logic reads
    // the stepped pose (Position, the transform); only what is drawn reads these.
    Vec3 DrawnPosition() const;
    Quat DrawnRotation() const;

    bool IsSleeping() const;
    void WakeUp();
    // Stops the body dead and puts it to sleep until something touches or moves it.
    void Sleep();

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    friend class PhysicsWorld;

    // Applies a teleport of the object's transform, if there was one.
    void FollowTransform() const;
    void ApplyConstraints() const;
    // Records the transform's pose after the world wrote the body's pose into it.
    void RememberTransformPose() const;
    // Notes the pose a step starts from, for drawing between steps.
    void RememberStepStart() const;
    // Whether the transform was moved by hand since the world last left it.
    bool PlacedSinceStep() const;

    PhysicsWorld* world_ = nullptr;
    uint64_t serial_ = 0;
    // Where and how fast the body was as the last step began, for bounces that take the whole
    // motion.
    Vec3 stepStartCenter_{};
    Vec3 stepStartVelocity_{};
    Vec3 stepStartSpin_{};
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    bool inWorld_ = false;
    // Colliders by child index of the compound.
    std::vector<Collider*> parts_;
    bool partsDirty_ = true;
    // Bumped whenever the compound's parts are rebuilt.
    uint64_t partsRevision_ = 0;
    // The transform's world version when its pose was last followed or written.
    mutable uint64_t knownWorldVersion_ = UINT64_MAX;
    // The fields as last given to Bullet, to see run-time changes.
    float appliedMass_ = -1;
    float appliedDrag_ = -1;
    float appliedAngularDrag_ = -1;
    bool appliedKinematic_ = false;
    bool appliedGravity_ = true;
    bool appliedContinuous_ = false;
    RigidbodyConstraints appliedConstraints_;
    Vec3 appliedGravityVector_{};
    // The body's pose as last written to the transform.
    Vec3 writtenPosition_{};
    Quat writtenRotation_{};
    // The transform's world pose as the world last left it.
    mutable Vec3 knownPosition_{};
    mutable Quat knownRotation_{};
    mutable Vec3 knownScale_{1, 1, 1};
    // The pose the last step started from.
    mutable Vec3 stepStartPosition_{};
    mutable Quat stepStartRotation_{};
    // A placement (creation or teleport): if it ends up at rest on a support, sleep at once.
    mutable bool settlePending_ = true;
    // Teleported since the world last placed it in the broadphase.
    mutable bool aabbStale_ = false;
    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
};

} // namespace rv

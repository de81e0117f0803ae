#pragma once
// The physics of one engine, over Bullet. The engine calls Step once per fixed step of game
// time; each step
//   1. brings Bullet in line with the scene: colliders of inactive or destroyed objects leave,
//      new and changed ones are (re)built, bodies follow teleports of their transforms and
//      take their kinematic move requests;
//   2. steps Bullet;
//   3. writes the moved bodies' poses to their transforms;
//   4. delivers, in a fixed order, the contact begins, trigger exits and trigger entries found
//      at the step's end positions: each to the components of the object that owns the
//      collider and of the object that owns its body (once each), for both parties.
// A delivery is skipped when either party's collider, body or object has been destroyed or
// deactivated by an earlier callback. Disabled components are told too, as in the engines
// the game was written for; their per-frame hooks are what being disabled stops.
//
// Iteration orders are creation orders, so the same inputs give bit-identical results.

#include "platform/math/Math.h"
#include "platform/physics/PairTable.h"
#include "platform/physics/PhysicsMaterial.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace rv {

class Collider;
class Rigidbody;
struct PhysicsSettings;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of `seconds` of game time, with its callbacks.
    void Step(float seconds, const PhysicsSettings& settings);
    long StepCount() const { return steps_; }
    // How far the game time has run past the last step, in steps (0..1): bodies are drawn
    // that far between the poses before and after it. The engine sets it each frame.
    float StepFraction() const { return stepFraction_; }
    void SetStepFraction(float fraction) { stepFraction_ = fraction; }

    // Bodies and colliders now in the simulation (for tests and benchmarks).
    int BodyCount() const;
    int StaticColliderCount() const;
    // Bullet's world as it stands, for benchmarks that hold this layer against bare Bullet.
    const btDiscreteDynamicsWorld& BulletWorld() const;

    // Called by Rigidbody and Collider from their creation hooks and destructors.
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(Collider* collider);
    void Remove(Collider* collider);
    // The collider's object moved, its fields or its place in the scene changed: it is looked
    // at before the next step. (Still colliders are not looked at.)
    void Changed(Collider* collider);
    // Gives the body's fields (kinematic flag, constraints...) to Bullet now.
    void Refresh(Rigidbody& body);

private:
    struct Bullet;
    struct Event;
    using PairKey = std::pair<uint64_t, uint64_t>;

    void ApplySettings(const PhysicsSettings& settings);
    void SyncColliders();
    void SyncCollider(Collider* collider, uint64_t version);
    void SyncBodies();
    void Detach(Collider& collider);
    void Attach(Collider& collider, Rigidbody* owner);
    void RebuildCompound(Rigidbody& body);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void WakeBodiesNear(const btCollisionObject& leaving);
    bool Supported(Rigidbody& body) const;
    void WriteBackPoses();
    void PlaceBodyTriggers();
    void CollectContacts(std::vector<Event>& events);
    // A ball's new contact with a side of a surface that grips (its material has
    // bounceFriction): the side's horizontal normal and the speed the ball ran into it at.
    struct WholeBounce {
        Rigidbody* ball;
        const btCollisionObject* surface;
        const PhysicsMaterial* material;
        Vec3 up;
        Vec3 across;
        float approach;
    };
    std::optional<WholeBounce> WholeBounceOf(const Event& contact, bool ballIsA) const;
    // The outward normal of the collider's shape at the point nearest the centre, or found
    // for a shape without one of its own.
    Vec3 SideNormal(const Collider& surface, Vec3 center, Vec3 found) const;
    void BounceWhole(const std::vector<Event>& contacts, float seconds);
    void BounceWhole(const WholeBounce& bounce, float seconds);
    void CollectTriggers(std::vector<Event>& events);
    void Deliver(const Event& event) const;
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    bool Live(const Collider& collider) const;

    std::unique_ptr<Bullet> bullet_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    // Colliders to look at before the next step.
    std::vector<Collider*> changed_;
    uint64_t syncedBodiesVersion_ = 0;
    // The trigger volumes now in the world, in the order they joined.
    std::vector<Collider*> triggers_;
    uint64_t nextSerial_ = 1;
    // Bumped whenever a body joins or leaves, which may change a collider's owner.
    uint64_t bodiesVersion_ = 1;
    long steps_ = 0;
    float stepFraction_ = 0;
    // Settings as last applied.
    Vec3 gravity_{0, -9.81f, 0};
    float sleepLinearSpeed_ = 0.05f;
    float sleepAngularSpeed_ = 0.1f;
    float restContactDistance_ = 0.005f;
    PhysicsMaterial defaultMaterial_;
    // Pairs of colliders (lower serial first) in contact at the end of the last step.
    PairTable<bool> contacts_;
    // (trigger volume, other collider) pairs overlapping at the end of the last step.
    PairTable<std::pair<Collider*, Collider*>> overlaps_;
};

} // namespace rv

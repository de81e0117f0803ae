#include "platform/physics/PhysicsWorld.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TablePlate.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <typeinfo>

namespace rv {

namespace {

// What a Bullet collision object stands for, in its user index.
constexpr int KIND_BODY = 1;
constexpr int KIND_STATIC = 2;
constexpr int KIND_TRIGGER = 3;

// A placed body counts as resting on a support whose contact normal is this close to up.
constexpr float SUPPORT_COSINE = 0.7f;
constexpr float CCD_THRESHOLD_SHARE = 0.5f;
// How far around a leaving collider resting bodies are woken (world units).
constexpr float WAKE_MARGIN = 0.05f;
constexpr float CCD_SWEPT_SHARE = 0.9f;

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}

Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

bool IsTriangleMesh(const btCollisionObjectWrapper* wrapper) {
    return wrapper->getCollisionObject()->getCollisionShape()->getShapeType() ==
               TRIANGLE_MESH_SHAPE_PROXYTYPE &&
           wrapper->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
}

void SwapSides(btManifoldPoint& cp) {
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

// A surface's combine rules ride in the collision object's second user index.
int PackRules(const PhysicsMaterial& m) {
    return int(m.frictionCombine) | int(m.bounceCombine) << 4;
}

PhysicsCombine FrictionRule(const btCollisionObject* o) {
    return PhysicsCombine(o->getUserIndex2() & 0xF);
}

PhysicsCombine BounceRule(const btCollisionObject* o) {
    return PhysicsCombine(o->getUserIndex2() >> 4 & 0xF);
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return Combine(Stronger(FrictionRule(a), FrictionRule(b)), a->getFriction(), b->getFriction());
}

btScalar CombinedBounce(const btCollisionObject* a, const btCollisionObject* b) {
    return Combine(Stronger(BounceRule(a), BounceRule(b)), a->getRestitution(),
                   b->getRestitution());
}

void ApplySurface(btCollisionObject& object, const PhysicsMaterial& m) {
    object.setFriction(m.friction);
    object.setRestitution(m.bounce);
    object.setRollingFriction(m.rollingFriction);
    object.setUserIndex2(PackRules(m));
}

// Moves a sphere's contact straight below its centre along `normal`, onto the plane through
// `onPlane`, and measures the depth there.
void PlaceBelowCentre(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh,
                      const btCollisionObjectWrapper* sphere, const btVector3& normal,
                      const btVector3& onPlane) {
    btScalar radius = static_cast<const btSphereShape*>(sphere->getCollisionShape())->getRadius();
    btVector3 centre = sphere->getWorldTransform().getOrigin();
    btScalar height = (centre - onPlane).dot(normal);
    btVector3 onMesh = centre - normal * height;
    btVector3 onSphere = centre - normal * radius;
    cp.m_normalWorldOnB = normal;
    cp.m_positionWorldOnB = onMesh;
    cp.m_positionWorldOnA = onSphere;
    cp.m_localPointB = mesh->getCollisionObject()->getWorldTransform().invXform(onMesh);
    cp.m_localPointA = sphere->getCollisionObject()->getWorldTransform().invXform(onSphere);
    cp.m_distance1 = height - radius;
}

const TablePlate* PlateOf(const btCollisionObject* object) {
    if (object->getUserIndex() != KIND_STATIC) {
        return nullptr;
    }
    return dynamic_cast<const TablePlate*>(static_cast<const Collider*>(object->getUserPointer()));
}

// How far from a hole's circle (in the plate's local units) a contact still counts as on its
// rim: the circle is drawn as a polygon, whose sides fall inside it.
constexpr float RIM_TOLERANCE = 0.01f;
// How close to the plate's top (world units) an edge contact lies on its top face.
constexpr float TOP_TOLERANCE = 0.005f;

enum class RimContact { None, Rim, Felt };

// On a table plate, the rims and walls of its holes are real corners: contacts there keep
// the normal Bullet found, with the plate's rim surface. But while a sphere's centre is still
// over the felt, the rim's top edge ahead lies in the felt's plane: Bullet would see the ball
// closing on it (the normal leans back toward the ball) and bounce it up off the rim. There
// the felt holds the ball.
RimContact OnPlateRim(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh,
                      const btCollisionObjectWrapper* ball) {
    const TablePlate* plate = PlateOf(mesh->getCollisionObject());
    if (!plate) {
        return RimContact::None;
    }
    const btTransform& pose = mesh->getCollisionObject()->getWorldTransform();
    btVector3 local = pose.invXform(cp.m_positionWorldOnB);
    Vec3 scale = plate->BuiltScale();
    Vec2 at{local.x() / scale.x, local.z() / scale.z};
    const TablePlate::Hole* hole = plate->RimHole(at, RIM_TOLERANCE);
    if (!hole) {
        return RimContact::None;
    }
    if (std::fabs(local.y()) <= TOP_TOLERANCE) {
        btVector3 centre = pose.invXform(ball->getWorldTransform().getOrigin());
        Vec2 toCentre{centre.x() / scale.x - at.x, centre.z() / scale.z - at.y};
        if (Vec2::Dot(toCentre, at - hole->center) > 0) {
            return RimContact::Felt;
        }
    }
    if (plate->rimMaterial) {
        const PhysicsMaterial& rim = *plate->rimMaterial;
        const btCollisionObject* other = ball->getCollisionObject();
        cp.m_combinedFriction = Combine(Stronger(rim.frictionCombine, FrictionRule(other)),
                                        rim.friction, other->getFriction());
        cp.m_combinedRestitution = Combine(Stronger(rim.bounceCombine, BounceRule(other)),
                                           rim.bounce, other->getRestitution());
    }
    return RimContact::Rim;
}

// The top edges of a plate's outline are seams with the next plate or border: a sphere
// touching one rolls on as if the felt went on.
bool OnPlateSeam(const btManifoldPoint& cp, const btCollisionObjectWrapper* mesh) {
    if (!PlateOf(mesh->getCollisionObject())) {
        return false;
    }
    const btTransform& pose = mesh->getCollisionObject()->getWorldTransform();
    btVector3 local = pose.invXform(cp.m_positionWorldOnB);
    return std::fabs(local.y()) <= TOP_TOLERANCE &&
           cp.m_normalWorldOnB.dot(pose.getBasis().getColumn(1)) < 1;
}

// Contacts on a triangle mesh's inner edges point sideways and make a rolling ball snag
// and hop. Bullet's edge utility turns such normals to the face; for a sphere we then also
// move the contact straight below its centre and measure the depth there, which makes the
// plate roll exactly like a box floor. A plate's hole rims are left alone (but for their top
// edge while the ball is still over the felt), and its outline's top edges are rolled over as
// face contacts.
bool MeshContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0,
                      int index0, const btCollisionObjectWrapper* wrap1, int partId1, int index1) {
    bool meshIsB = IsTriangleMesh(wrap1);
    if (!meshIsB && !IsTriangleMesh(wrap0)) {
        return false;
    }
    const btCollisionObjectWrapper* mesh = meshIsB ? wrap1 : wrap0;
    const btCollisionObjectWrapper* other = meshIsB ? wrap0 : wrap1;
    // The utility expects the mesh on side B.
    if (!meshIsB) {
        SwapSides(cp);
    }
    bool sphere = other->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    RimContact rim = sphere ? OnPlateRim(cp, mesh, other) : RimContact::None;
    if (rim == RimContact::Felt) {
        const btTransform& pose = mesh->getCollisionObject()->getWorldTransform();
        PlaceBelowCentre(cp, mesh, other, pose.getBasis().getColumn(1), pose.getOrigin());
    } else if (rim == RimContact::None) {
        btVector3 before = cp.m_normalWorldOnB;
        btAdjustInternalEdgeContacts(cp, mesh, other, meshIsB ? partId1 : partId0,
                                     meshIsB ? index1 : index0);
        const btTransform& pose = mesh->getCollisionObject()->getWorldTransform();
        if (cp.m_normalWorldOnB != before && sphere) {
            const auto* triangle = static_cast<const btTriangleShape*>(mesh->getCollisionShape());
            PlaceBelowCentre(cp, mesh, other, cp.m_normalWorldOnB,
                             mesh->getWorldTransform() * triangle->m_vertices1[0]);
        } else if (sphere && OnPlateSeam(cp, mesh)) {
            PlaceBelowCentre(cp, mesh, other, pose.getBasis().getColumn(1), pose.getOrigin());
        }
    }
    if (!meshIsB) {
        SwapSides(cp);
    }
    return true;
}

// The pose of a transform in the frame of an ancestor (position, rotation and world scale),
// or in the world when frame is null. Composed from local poses only, so that an unchanged
// hierarchy gives bit-identical numbers step after step.
struct Placement {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

Placement PlacementIn(const Transform& t, const Transform* frame) {
    if (&t == frame) {
        return {{}, {}, t.LossyScale()};
    }
    Placement parent;
    if (t.Parent()) {
        parent = PlacementIn(*t.Parent(), frame);
    }
    Placement out;
    out.position = parent.position + parent.rotation * Vec3::Scale(parent.scale, t.LocalPosition());
    out.rotation = parent.rotation * t.LocalRotation();
    out.scale = Vec3::Scale(parent.scale, t.LocalScale());
    return out;
}

bool AabbOverlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB,
                 const btVector3& maxB) {
    return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() &&
           maxA.y() >= minB.y() && minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

void ZeroVelocities(btRigidBody& body) {
    body.setLinearVelocity({0, 0, 0});
    body.setAngularVelocity({0, 0, 0});
}

} // namespace

// One narrowphase test of a trigger against another party, kept for the next step: while
// neither moves, its answer stands.
struct TriggerTest {
    btTransform triggerPose;
    btTransform otherPose;
    std::vector<Collider*> hits;
};

// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, 4 MB
// a world; a table's ball meets a handful of things at once, and past the pools Bullet takes
// from the heap, with the same results.
namespace {
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}
} // namespace

// Bullet's contacts are speculative: a point found while the ball is still a gap away from a
// surface aims at arriving there by the step's end, so its bounce loses the speed that closes
// the gap (bounce - gap / step), and a gap the ball would not close this step still brakes it.
// A ball falling onto a hole's rim thus lost most of its speed in one step. Here a bouncy
// contact the ball reaches within the step bounces in full, and one it does not reach waits.
class BounceSolver : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override {
        btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
            debugDrawer);
        for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            const auto& cp = *static_cast<const btManifoldPoint*>(row.m_originalContactPoint);
            btScalar gap = cp.getDistance() + info.m_linearSlop;
            if (gap <= 0 || cp.m_combinedRestitution <= 0 || row.m_jacDiagABInv <= 0) {
                continue;
            }
            const btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
            const btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
            btScalar approach =
                -(row.m_contactNormal1.dot(a.m_linearVelocity + a.m_externalForceImpulse) +
                  row.m_relpos1CrossNormal.dot(a.m_angularVelocity) +
                  row.m_contactNormal2.dot(b.m_linearVelocity + b.m_externalForceImpulse) +
                  row.m_relpos2CrossNormal.dot(b.m_angularVelocity));
            btScalar closing = gap / info.m_timeStep;
            // What Bullet aims for: separating at bounce - closing.
            btScalar bounce = row.m_rhs / row.m_jacDiagABInv - approach + closing;
            if (bounce <= 0) {
                continue;
            }
            row.m_rhs += (approach >= closing ? closing : -bounce) * row.m_jacDiagABInv;
        }
        return result;
    }
};

// A pair of colliders touching or within the contact margin in this step's manifolds.
struct FoundContact {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool touching = false;
    Vec3 point{};
    Vec3 normalTowardA{};
};

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration configuration{SmallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    BounceSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Shapes replaced during a sync, kept until no compound can point at them any more.
    std::vector<std::shared_ptr<const PhysicsShape>> retired;
    // Shapes that copies share, by the collider type, whether convex, scale and key.
    struct ShapeKey {
        const std::type_info* type = nullptr;
        bool convexOnly = false;
        std::vector<float> numbers;
        bool operator<(const ShapeKey& o) const {
            if (type != o.type) {
                return type->before(*o.type);
            }
            if (convexOnly != o.convexOnly) {
                return convexOnly < o.convexOnly;
            }
            return numbers < o.numbers;
        }
    };
    std::map<ShapeKey, std::shared_ptr<const PhysicsShape>> shared;
    std::shared_ptr<const PhysicsShape> Build(const Collider& c, const std::vector<float>& key,
                                              Vec3 scale, bool convexOnly) {
        if (!c.SharesShape()) {
            return c.BuildShape(scale, convexOnly);
        }
        ShapeKey k{&typeid(c), convexOnly, key};
        k.numbers.insert(k.numbers.end(), {scale.x, scale.y, scale.z});
        auto it = shared.find(k);
        if (it == shared.end()) {
            it = shared.emplace(std::move(k), c.BuildShape(scale, convexOnly)).first;
        }
        return it->second;
    }
    // Scratch for a collider's shape key, and for the colliders synced in a step.
    std::vector<float> key;
    std::vector<Collider*> syncing;
    // The trigger tests of the last step, by (trigger, other body or collider) serials.
    PairTable<TriggerTest> triggerTests;
    // Scratch of a step's contacts and overlaps, kept so that their room is kept.
    PairTable<FoundContact> foundContacts;
    PairTable<bool> nextContacts;
    PairTable<std::pair<Collider*, Collider*>> currentOverlaps;
    PairTable<TriggerTest> testedTriggers;
    std::vector<btCollisionObject*> staticsFound;
};

struct PhysicsWorld::Event {
    enum class Kind { ContactBegin, TriggerEnter, TriggerExit };
    Kind kind = Kind::ContactBegin;
    // Contacts: the collider of lower serial first. Triggers: the trigger volume first.
    Handle<Collider> a, b;
    Handle<Rigidbody> bodyA, bodyB;
    bool hasBodyA = false, hasBodyB = false;
    Vec3 point{};
    Vec3 normalTowardA{};
};

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<Bullet>()) {
    gContactAddedCallback = MeshContactAdded;
    gCalculateCombinedFrictionCallback = CombinedFriction;
    gCalculateCombinedRestitutionCallback = CombinedBounce;
    btDiscreteDynamicsWorld& world = bullet_->world;
    world.setGravity(ToBt(gravity_));
    // Static AABBs are refreshed when they move, not on every step.
    world.setForceUpdateAllAabbs(false);
    // Sorted pair processing, and islands linked only by manifolds that touch, so that a
    // moving body merely near a sleeping one does not wake it.
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
}

PhysicsWorld::~PhysicsWorld() {
    for (Rigidbody* body : bodies_) {
        RemoveBody(*body);
        body->world_ = nullptr;
    }
    for (Collider* collider : colliders_) {
        Detach(*collider);
        collider->world_ = nullptr;
    }
}

int PhysicsWorld::BodyCount() const {
    return int(std::count_if(bodies_.begin(), bodies_.end(),
                             [](const Rigidbody* b) { return b->inWorld_; }));
}

const btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() const {
    return bullet_->world;
}

int PhysicsWorld::StaticColliderCount() const {
    return int(std::count_if(colliders_.begin(), colliders_.end(), [](const Collider* c) {
        return c->inWorld_ && c->owner_ == nullptr && !c->isTrigger;
    }));
}

void PhysicsWorld::Add(Rigidbody* body) {
    ++bodiesVersion_;
    body->serial_ = nextSerial_++;
    bodies_.push_back(body);
}

void PhysicsWorld::Remove(Rigidbody* body) {
    ++bodiesVersion_;
    bullet_->triggerTests.Clear();
    RemoveBody(*body);
    for (Collider* collider : colliders_) {
        if (collider->owner_ == body) {
            // Its colliders become static (or join another body) at the next step.
            Detach(*collider);
        }
    }
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
}

void PhysicsWorld::Add(Collider* collider) {
    collider->serial_ = nextSerial_++;
    colliders_.push_back(collider);
    Changed(collider);
}

void PhysicsWorld::Remove(Collider* collider) {
    Rigidbody* owner = collider->owner_;
    Detach(*collider);
    if (owner) {
        // The compound must not keep pointing at this collider's shape.
        RebuildCompound(*owner);
    }
    contacts_.EraseIf([&](const auto& entry) {
        return entry.first.first == collider->serial_ || entry.first.second == collider->serial_;
    });
    overlaps_.EraseIf([&](const auto& entry) {
        return entry.second.first == collider || entry.second.second == collider;
    });
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), collider), colliders_.end());
    if (collider->queued_) {
        changed_.erase(std::find(changed_.begin(), changed_.end(), collider));
    }
}

bool PhysicsWorld::Live(const Collider& collider) const {
    return collider.IsAlive() && collider.enabled && collider.Object().ActiveInHierarchy();
}

// ---------------------------------------------------------------------------------------
// Sync: scene to Bullet

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
    btDiscreteDynamicsWorld& world = bullet_->world;
    world.getSolverInfo().m_numIterations = settings.solverIterations;
    // Bullet keeps the sleep delay in a global; every step sets it from its own settings.
    gDeactivationTime = settings.sleepTime;
    if (!(settings.gravity == gravity_)) {
        gravity_ = settings.gravity;
        world.setGravity(ToBt(gravity_));
    }
    sleepLinearSpeed_ = settings.sleepLinearSpeed;
    sleepAngularSpeed_ = settings.sleepAngularSpeed;
    restContactDistance_ = settings.restContactDistance;
    if (!(settings.defaultMaterial == defaultMaterial_)) {
        defaultMaterial_ = settings.defaultMaterial;
        for (Collider* c : colliders_) {
            c->builtMaterial_ = std::make_shared<PhysicsMaterial>(); // forces a refresh
            c->synced_ = false;
            Changed(c);
        }
    }
}

void PhysicsWorld::Detach(Collider& c) {
    if (c.owner_ || c.object_) {
        bullet_->triggerTests.Clear(); // a shape may go or change
    }
    if (c.object_ && c.object_->getUserIndex() == KIND_TRIGGER) {
        triggers_.erase(std::find(triggers_.begin(), triggers_.end(), &c));
    }
    if (c.owner_) {
        c.owner_->partsDirty_ = true;
        c.owner_ = nullptr;
    }
    if (c.object_) {
        if (c.object_->getBroadphaseHandle()) {
            WakeBodiesNear(*c.object_);
            bullet_->world.removeCollisionObject(c.object_.get());
        }
        c.object_.reset();
    }
    c.inWorld_ = false;
}

void PhysicsWorld::WakeBodiesNear(const btCollisionObject& leaving) {
    // Bodies resting on something that leaves must not hang asleep in the air.
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* leaving = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            btRigidBody* body = btRigidBody::upcast(object);
            if (object != leaving && body && !body->isStaticOrKinematicObject()) {
                body->activate(true);
            }
            return true;
        }
    } waker;
    waker.leaving = &leaving;
    btVector3 low, high;
    leaving.getCollisionShape()->getAabb(leaving.getWorldTransform(), low, high);
    btVector3 margin(WAKE_MARGIN, WAKE_MARGIN, WAKE_MARGIN);
    bullet_->broadphase.aabbTest(low - margin, high + margin, waker);
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* owner) {
    c.inWorld_ = true;
    c.builtTrigger_ = c.isTrigger;
    if (owner) {
        c.owner_ = owner;
        owner->partsDirty_ = true;
    }
    if (owner && !c.isTrigger) {
        return; // part of the owner's compound
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape_->Get());
    object->setUserPointer(&c);
    if (c.isTrigger) {
        object->setUserIndex(KIND_TRIGGER);
        object->setCollisionFlags(object->getCollisionFlags() |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c.object_ = std::move(object);
        triggers_.push_back(&c);
        return; // tested by hand after each step, never simulated
    }
    object->setUserIndex(KIND_STATIC);
    int flags = object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    if (c.shape_->Get()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
    object->setCollisionFlags(flags);
    // Asleep like Bullet's own static bodies, so that sleeping bodies on them cost nothing.
    object->setActivationState(ISLAND_SLEEPING);
    c.object_ = std::move(object);
    bullet_->world.addCollisionObject(c.object_.get(), btBroadphaseProxy::StaticFilter,
                                      btBroadphaseProxy::AllFilter ^
                                          btBroadphaseProxy::StaticFilter);
}

void PhysicsWorld::Changed(Collider* collider) {
    if (!collider->queued_) {
        collider->queued_ = true;
        changed_.push_back(collider);
    }
}

void PhysicsWorld::SyncColliders() {
    if (bodiesVersion_ != syncedBodiesVersion_) {
        // A body came or went: any collider may have another owner now.
        syncedBodiesVersion_ = bodiesVersion_;
        for (Collider* c : colliders_) {
            Changed(c);
        }
    }
    // Being enabled is a plain field, so it is the one thing read of every collider.
    for (Collider* c : colliders_) {
        if (c->enabled != c->syncedEnabled_) {
            Changed(c);
        }
    }
    if (changed_.empty()) {
        return;
    }
    // In creation order, the order Bullet has always met them in.
    std::vector<Collider*>& now = bullet_->syncing;
    now.swap(changed_);
    std::sort(now.begin(), now.end(),
              [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
    for (Collider* c : now) {
        c->queued_ = false;
        c->syncedEnabled_ = c->enabled;
        if (!Live(*c)) {
            if (c->synced_ || c->inWorld_ || c->owner_ || c->object_) {
                Detach(*c);
            }
            c->synced_ = false; // read afresh when it comes back
            continue;
        }
        uint64_t version = c->GetTransform().WorldVersion();
        if (c->synced_ && version == c->placedVersion_ && bodiesVersion_ == c->placedBodies_) {
            continue;
        }
        SyncCollider(c, version);
    }
    now.clear();
}

void PhysicsWorld::SyncCollider(Collider* c, uint64_t version) {
    std::vector<float>& key = bullet_->key;
    if (!c->synced_ || version != c->placedVersion_ || bodiesVersion_ != c->placedBodies_) {
        Rigidbody* found = c->Object().GetComponentInParent<Rigidbody>();
        if (found && found->world_ != this) {
            found = nullptr;
        }
        Placement p = PlacementIn(c->GetTransform(), found ? &found->GetTransform() : nullptr);
        c->placedVersion_ = version;
        c->placedBodies_ = bodiesVersion_;
        c->placedOwner_ = found;
        c->placedPosition_ = p.position;
        c->placedRotation_ = p.rotation;
        c->placedScale_ = p.scale;
    }
    c->synced_ = true;
    Rigidbody* owner = c->placedOwner_;
    bool convexOnly = owner != nullptr || c->isTrigger;
    Placement placement{c->placedPosition_, c->placedRotation_, c->placedScale_};
    Vec3 position =
        placement.position + placement.rotation * Vec3::Scale(placement.scale, c->ShapeCenter());
    key.clear();
    c->ShapeKey(key);

    bool reshape = !c->shape_ || key != c->builtKey_ || !(placement.scale == c->builtScale_) ||
                   convexOnly != c->builtConvexOnly_;
    bool rehome = reshape || !c->inWorld_ || owner != c->owner_ || c->isTrigger != c->builtTrigger_;
    bool moved = !(position == c->builtPosition_) || !(placement.rotation == c->builtRotation_);
    bool rematerial = c->material != c->builtMaterial_;
    if (!rehome && !moved && !rematerial) {
        return;
    }
    c->builtPosition_ = position;
    c->builtRotation_ = placement.rotation;
    c->builtMaterial_ = c->material;
    if (rehome) {
        Detach(*c);
        if (reshape) {
            if (c->shape_) {
                bullet_->retired.push_back(std::move(c->shape_));
            }
            c->shape_ = bullet_->Build(*c, key, placement.scale, convexOnly);
            c->builtKey_ = key;
            c->builtScale_ = placement.scale;
            c->builtConvexOnly_ = convexOnly;
        }
        if (!c->shape_) {
            return; // nothing to collide with (an empty mesh)
        }
        Attach(*c, owner);
    } else if (owner) {
        owner->partsDirty_ = true;
    }
    if (c->object_) {
        btTransform pose(ToBt(placement.rotation), ToBt(position));
        if (!owner) {
            c->object_->setWorldTransform(pose);
        }
        ApplySurface(*c->object_, c->material ? *c->material : defaultMaterial_);
        if (c->object_->getBroadphaseHandle()) {
            bullet_->world.updateSingleAabb(c->object_.get());
        }
    }
}

void PhysicsWorld::RebuildCompound(Rigidbody& body) {
    body.partsDirty_ = false;
    bullet_->triggerTests.Clear();
    if (!body.compound_) {
        return;
    }
    btCompoundShape& compound = *body.compound_;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    body.parts_.clear();
    const PhysicsMaterial* material = nullptr;
    float innerRadius = 0;
    for (Collider* c : colliders_) {
        if (c->owner_ != &body || c->isTrigger || !c->shape_) {
            continue;
        }
        compound.addChildShape(btTransform(ToBt(c->builtRotation_), ToBt(c->builtPosition_)),
                               c->shape_->Get());
        body.parts_.push_back(c);
        if (!material && c->material) {
            material = c->material.get();
        }
        float r = c->shape_->InnerRadius();
        innerRadius = innerRadius == 0 ? r : std::min(innerRadius, r);
    }
    compound.recalculateLocalAabb();
    btRigidBody& rb = *body.body_;
    ApplySurface(rb, material ? *material : defaultMaterial_);
    if (body.continuousCollision && innerRadius > 0) {
        rb.setCcdMotionThreshold(CCD_THRESHOLD_SHARE * innerRadius);
        rb.setCcdSweptSphereRadius(CCD_SWEPT_SHARE * innerRadius);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
    body.appliedMass_ = -1; // inertia depends on the parts
    Refresh(body);
    if (body.inWorld_) {
        bullet_->world.updateSingleAabb(&rb);
        if (!body.isKinematic) {
            rb.activate(true); // its shape changed under it
        }
    }
}

void PhysicsWorld::Refresh(Rigidbody& body) {
    if (!body.body_) {
        return;
    }
    btRigidBody& rb = *body.body_;
    bool kinematicChanged = body.isKinematic != body.appliedKinematic_;
    bool wasInWorld = body.inWorld_;
    if (kinematicChanged && wasInWorld) {
        // Kinematic and dynamic bodies sit in different broadphase groups.
        RemoveBody(body);
    }
    if (kinematicChanged || body.mass != body.appliedMass_) {
        body.appliedKinematic_ = body.isKinematic;
        body.appliedMass_ = body.mass;
        if (body.isKinematic) {
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
            if (kinematicChanged) {
                ZeroVelocities(rb); // held where it is until it is moved
            }
        } else {
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            btVector3 inertia(0, 0, 0);
            const btCompoundShape& compound = *body.compound_;
            if (compound.getNumChildShapes() == 1 &&
                compound.getChildTransform(0) == btTransform::getIdentity()) {
                // Exact for a lone centred shape; the compound's own guess is its bounding box.
                compound.getChildShape(0)->calculateLocalInertia(body.mass, inertia);
            } else if (compound.getNumChildShapes() > 0) {
                compound.calculateLocalInertia(body.mass, inertia);
            } else {
                inertia.setValue(body.mass, body.mass, body.mass);
            }
            rb.setMassProps(body.mass, inertia);
            rb.updateInertiaTensor();
            if (kinematicChanged) {
                rb.forceActivationState(ACTIVE_TAG);
                rb.activate(true);
            }
        }
        body.ApplyConstraints();
    }
    if (!(body.constraints == body.appliedConstraints_)) {
        body.appliedConstraints_ = body.constraints;
        body.ApplyConstraints();
        if (!body.isKinematic) {
            rb.activate(true); // freed axes may let it fall
        }
    }
    if (body.drag != body.appliedDrag_ || body.angularDrag != body.appliedAngularDrag_) {
        body.appliedDrag_ = body.drag;
        body.appliedAngularDrag_ = body.angularDrag;
        rb.setDamping(Clamp01(body.drag), Clamp01(body.angularDrag));
    }
    Vec3 gravity = body.useGravity ? gravity_ : Vec3{};
    if (body.useGravity != body.appliedGravity_ || !(gravity == body.appliedGravityVector_)) {
        body.appliedGravity_ = body.useGravity;
        body.appliedGravityVector_ = gravity;
        int flags = rb.getFlags();
        rb.setFlags(body.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY
                                    : flags | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(gravity));
    }
    if (body.continuousCollision != body.appliedContinuous_) {
        body.appliedContinuous_ = body.continuousCollision;
        body.partsDirty_ = true;
    }
    rb.setSleepingThresholds(sleepLinearSpeed_, sleepAngularSpeed_);
    if (kinematicChanged && wasInWorld) {
        AddBody(body);
    }
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body.inWorld_ || !body.body_) {
        return;
    }
    bullet_->world.addRigidBody(body.body_.get());
    body.inWorld_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (!body.inWorld_) {
        return;
    }
    WakeBodiesNear(*body.body_);
    bullet_->world.removeRigidBody(body.body_.get());
    body.inWorld_ = false;
}

bool PhysicsWorld::Supported(Rigidbody& body) const {
    if (gravity_.SqrLength() == 0) {
        return true;
    }
    struct Probe : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        btVector3 up;
        bool supported = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            bool selfIs0 = w0->getCollisionObject() == self;
            const btCollisionObject* other =
                selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            if (other == self || !other->hasContactResponse()) {
                return 0;
            }
            btVector3 normal = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            if (cp.getDistance() <= 0 && normal.dot(up) >= SUPPORT_COSINE) {
                supported = true;
            }
            return 0;
        }
    } probe;
    btRigidBody& rb = *body.body_;
    probe.self = &rb;
    probe.up = -ToBt(gravity_).normalized();
    // Lowered by the rest distance, a supported body touches its support. (Bullet's compound
    // test skips shapes whose boxes are apart, so a gap cannot be asked for directly.)
    const btTransform pose = rb.getWorldTransform();
    btTransform lowered = pose;
    lowered.setOrigin(pose.getOrigin() - probe.up * restContactDistance_);
    rb.setWorldTransform(lowered);
    bullet_->world.contactTest(&rb, probe);
    rb.setWorldTransform(pose);
    return probe.supported;
}

void PhysicsWorld::SyncBodies() {
    for (Rigidbody* body : bodies_) {
        if (!body->body_) {
            continue;
        }
        if (!body->IsAlive() || !body->Object().ActiveInHierarchy()) {
            RemoveBody(*body);
            continue;
        }
        body->FollowTransform();
        if (body->partsDirty_) {
            RebuildCompound(*body);
        }
        Refresh(*body);
        if (body->partsDirty_) {
            RebuildCompound(*body); // continuous collision was switched
        }
        btRigidBody& rb = *body->body_;
        if (body->movePosition_ || body->moveRotation_) {
            btTransform pose = rb.getWorldTransform();
            if (body->movePosition_) {
                pose.setOrigin(ToBt(*body->movePosition_));
            }
            if (body->moveRotation_) {
                pose.setRotation(ToBt(*body->moveRotation_));
            }
            body->movePosition_.reset();
            body->moveRotation_.reset();
            rb.setWorldTransform(pose);
            // A kinematic body keeps its last pose as the step's start: Bullet takes the
            // difference for its velocity, and so it pushes.
            if (!body->isKinematic) {
                rb.setInterpolationWorldTransform(pose);
                rb.activate(true);
            }
            if (body->inWorld_) {
                bullet_->world.updateSingleAabb(&rb);
            }
        }
        if (body->aabbStale_ && body->inWorld_) {
            bullet_->world.updateSingleAabb(&rb);
        }
        body->aabbStale_ = false;
        AddBody(*body);
        if (body->settlePending_ && !body->isKinematic) {
            body->settlePending_ = false;
            if (rb.getLinearVelocity().isZero() && rb.getAngularVelocity().isZero() &&
                rb.getTotalForce().isZero() && Supported(*body)) {
                body->Sleep();
            } else if (!rb.isActive()) {
                rb.activate(true); // placed in the air: let it fall
            }
        }
    }
    bullet_->retired.clear();
}

// ---------------------------------------------------------------------------------------
// Step

void PhysicsWorld::Step(float seconds, const PhysicsSettings& settings) {
    ApplySettings(settings);
    SyncColliders();
    SyncBodies();
    for (Rigidbody* body : bodies_) {
        body->RememberStepStart();
        if (body->inWorld_) {
            body->stepStartCenter_ = FromBt(body->body_->getWorldTransform().getOrigin());
            body->stepStartVelocity_ = FromBt(body->body_->getLinearVelocity());
            body->stepStartSpin_ = FromBt(body->body_->getAngularVelocity());
        }
    }
    bullet_->world.stepSimulation(seconds, 0, seconds);
    ++steps_;
    std::vector<Event> events;
    CollectContacts(events);
    BounceWhole(events, seconds);
    WriteBackPoses();
    PlaceBodyTriggers();
    CollectTriggers(events);
    for (const Event& event : events) {
        Deliver(event);
    }
}

void PhysicsWorld::WriteBackPoses() {
    for (Rigidbody* body : bodies_) {
        if (!body->inWorld_) {
            continue;
        }
        btRigidBody& rb = *body->body_;
        if (rb.getActivationState() == ISLAND_SLEEPING) {
            // Bullet leaves the last crumbs of speed on a body it puts to sleep.
            ZeroVelocities(rb);
        }
        const btTransform& pose = rb.getWorldTransform();
        Vec3 position = FromBt(pose.getOrigin());
        Quat rotation = FromBt(pose.getRotation());
        if (position == body->writtenPosition_ && rotation == body->writtenRotation_) {
            continue;
        }
        body->writtenPosition_ = position;
        body->writtenRotation_ = rotation;
        Transform& t = body->GetTransform();
        t.SetPosition(position);
        t.SetRotation(rotation);
        body->RememberTransformPose();
    }
}

void PhysicsWorld::PlaceBodyTriggers() {
    for (Collider* c : triggers_) {
        if (c->owner_) {
            c->object_->setWorldTransform(
                c->owner_->body_->getWorldTransform() *
                btTransform(ToBt(c->builtRotation_), ToBt(c->builtPosition_)));
        }
    }
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    switch (object->getUserIndex()) {
    case KIND_BODY: {
        auto* body = static_cast<Rigidbody*>(object->getUserPointer());
        if (childIndex >= 0 && size_t(childIndex) < body->parts_.size()) {
            return body->parts_[size_t(childIndex)];
        }
        return body->parts_.size() == 1 ? body->parts_[0] : nullptr;
    }
    case KIND_STATIC:
    case KIND_TRIGGER:
        return static_cast<Collider*>(object->getUserPointer());
    default:
        return nullptr;
    }
}

void PhysicsWorld::CollectContacts(std::vector<Event>& events) {
    PairTable<FoundContact>& found = bullet_->foundContacts;
    found.Clear();
    btCollisionDispatcher& dispatcher = bullet_->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& cp = manifold->getContactPoint(k);
            Collider* c0 = ColliderOf(body0, cp.m_index0);
            Collider* c1 = ColliderOf(body1, cp.m_index1);
            if (!c0 || !c1 || c0 == c1) {
                continue;
            }
            bool flip = c0->serial_ > c1->serial_;
            FoundContact& f =
                found[flip ? PairKey{c1->serial_, c0->serial_} : PairKey{c0->serial_, c1->serial_}];
            if (!f.a) {
                f.a = flip ? c1 : c0;
                f.b = flip ? c0 : c1;
            }
            // Touching, not merely within Bullet's contact margin.
            if (!f.touching && (cp.getDistance() <= 0 || cp.getAppliedImpulse() > 0)) {
                f.touching = true;
                f.point = FromBt((cp.m_positionWorldOnA + cp.m_positionWorldOnB) * 0.5f);
                // Bullet's normal points from body 1 toward body 0.
                Vec3 toward0 = FromBt(cp.m_normalWorldOnB);
                f.normalTowardA = flip ? -toward0 : toward0;
            }
        }
    }
    PairTable<bool>& next = bullet_->nextContacts;
    next.Clear();
    for (const auto& [key, f] : found) {
        bool known = contacts_.Contains(key);
        if (!known && !f.touching) {
            continue;
        }
        next[key] = true;
        if (known) {
            continue;
        }
        Event e;
        e.kind = Event::Kind::ContactBegin;
        e.a = f.a;
        e.b = f.b;
        e.bodyA = f.a->owner_;
        e.bodyB = f.b->owner_;
        e.hasBodyA = f.a->owner_ != nullptr;
        e.hasBodyB = f.b->owner_ != nullptr;
        e.point = f.point;
        e.normalTowardA = f.normalTowardA;
        events.push_back(e);
    }
    contacts_.Swap(next);
}

void PhysicsWorld::BounceWhole(const std::vector<Event>& events, float seconds) {
    // A ball that meets two gripping sides in one step (a corner) bounces off the one it
    // runs into hardest, whatever order the pairs come in.
    std::map<const Rigidbody*, WholeBounce> hardest;
    for (const Event& e : events) {
        for (bool ballIsA : {true, false}) {
            std::optional<WholeBounce> w = WholeBounceOf(e, ballIsA);
            if (w) {
                auto [it, added] = hardest.try_emplace(w->ball, *w);
                if (!added && w->approach > it->second.approach) {
                    it->second = *w;
                }
            }
        }
    }
    for (const auto& [body, w] : hardest) {
        BounceWhole(w, seconds);
    }
}

Vec3 PhysicsWorld::SideNormal(const Collider& surface, Vec3 center, Vec3 found) const {
    if (!surface.shape_) {
        return found;
    }
    btTransform pose = btTransform(ToBt(surface.builtRotation_), ToBt(surface.builtPosition_));
    if (surface.owner_) {
        pose = surface.owner_->body_->getWorldTransform() * pose;
    }
    // Worked out in the shape's own frame, so that the answer is the same wherever the piece
    // lies: Bullet's contact normal between convex shapes wavers by a milliradian with the
    // rounding of the world coordinates, and a bounce turns that into a different path.
    btVector3 local = pose.invXform(ToBt(center));
    btVector3 nearest = local;
    const btCollisionShape* shape = surface.shape_->Get();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        for (int axis = 0; axis < 3; ++axis) {
            nearest[axis] = std::clamp(local[axis], -half[axis], half[axis]);
        }
    } else if (shape->getShapeType() == CYLINDER_SHAPE_PROXYTYPE) {
        btVector3 half = static_cast<const btCylinderShape*>(shape)->getHalfExtentsWithMargin();
        btVector3 radial(local.x(), 0, local.z());
        if (radial.length2() > half.x() * half.x()) {
            radial *= half.x() / radial.length();
        }
        nearest = btVector3(radial.x(), std::clamp(local.y(), -half.y(), half.y()), radial.z());
    } else {
        return found;
    }
    btVector3 out = local - nearest;
    // A centre inside the shape has no nearest side of its own.
    if (out.length2() < SIMD_EPSILON) {
        return found;
    }
    return FromBt(pose.getBasis() * out.normalized());
}

std::optional<PhysicsWorld::WholeBounce> PhysicsWorld::WholeBounceOf(const Event& e,
                                                                     bool ballIsA) const {
    Collider* ball = ballIsA ? e.a.Get() : e.b.Get();
    Collider* surface = ballIsA ? e.b.Get() : e.a.Get();
    Rigidbody* body = ball->owner_;
    const PhysicsMaterial& m = surface->material ? *surface->material : defaultMaterial_;
    if (!m.bounceFriction || !body || body->isKinematic || !body->inWorld_ ||
        surface->owner_ == body) {
        return std::nullopt;
    }
    const btCompoundShape& compound = *body->compound_;
    if (compound.getNumChildShapes() != 1 ||
        compound.getChildShape(0)->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
        return std::nullopt;
    }
    const btCollisionObject* other = surface->object_  ? surface->object_.get()
                                     : surface->owner_ ? surface->owner_->body_.get()
                                                       : nullptr;
    if (!other) {
        return std::nullopt;
    }
    Vec3 up = gravity_.SqrLength() > 0 ? -gravity_.Normalized() : Vec3{0, 1, 0};
    Vec3 center = FromBt(body->body_->getWorldTransform().getOrigin());
    Vec3 normal = SideNormal(*surface, center, ballIsA ? e.normalTowardA : -e.normalTowardA);
    Vec3 across = normal - up * Vec3::Dot(normal, up);
    // Only a side of the surface: a ball landing on its top bounces as Bullet has it.
    if (across.SqrLength() < 0.5f) {
        return std::nullopt;
    }
    across = across.Normalized();
    float approach = -Vec3::Dot(body->stepStartVelocity_, across);
    if (approach < bullet_->world.getSolverInfo().m_restitutionVelocityThreshold) {
        return std::nullopt;
    }
    return WholeBounce{body, other, &m, up, across, approach};
}

void PhysicsWorld::BounceWhole(const WholeBounce& w, float seconds) {
    btRigidBody& rb = *w.ball->body_;
    Vec3 up = w.up;
    Vec3 across = w.across;
    float approach = w.approach;
    float bounce = float(CombinedBounce(&rb, w.surface));
    Vec3 before = w.ball->stepStartVelocity_;
    Vec3 flat = before - up * Vec3::Dot(before, up);
    Vec3 slide = flat + across * approach;
    // The grip takes speed along the surface in proportion to the speed the bounce turns
    // around, as friction would, but never more than there is: a graze keeps its speed.
    float slideSpeed = slide.Length();
    float taken = *w.material->bounceFriction * (1 + bounce) * approach;
    float keep = slideSpeed > taken ? 1 - taken / slideSpeed : 0;
    Vec3 now = FromBt(rb.getLinearVelocity());
    Vec3 velocity = across * (bounce * approach) + slide * keep + up * Vec3::Dot(now, up);
    // The roll, as the speed it rolls at, bounced the same way: a rolling ball leaves
    // rolling along its new line, so the felt does not bend it toward the rail.
    float radius =
        float(static_cast<const btSphereShape*>(w.ball->compound_->getChildShape(0))->getRadius());
    Vec3 spin = w.ball->stepStartSpin_;
    Vec3 roll = Vec3::Cross(spin, up) * radius;
    float into = -Vec3::Dot(roll, across);
    Vec3 rolled = across * (bounce * into) + (roll + across * into) * keep;
    Vec3 turned = Vec3::Cross(up, rolled) * (1 / radius) + up * Vec3::Dot(spin, up);
    // The step's way across the felt taken at the new velocity too: Bullet moved the ball on
    // at the velocity its own solver found, whose normal wavers with the world's rounding.
    btTransform pose = rb.getWorldTransform();
    Vec3 start = w.ball->stepStartCenter_;
    Vec3 moved = FromBt(pose.getOrigin()) - start;
    Vec3 flatVelocity = velocity - up * Vec3::Dot(velocity, up);
    pose.setOrigin(ToBt(start + flatVelocity * seconds + up * Vec3::Dot(moved, up)));
    rb.setWorldTransform(pose);
    rb.setLinearVelocity(ToBt(velocity));
    rb.setAngularVelocity(ToBt(turned));
}

void PhysicsWorld::CollectTriggers(std::vector<Event>& events) {
    struct Overlaps : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world = nullptr;
        const btCollisionObject* other = nullptr;
        std::vector<Collider*>* hits = nullptr;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper*, int,
                                 int index1) override {
            if (cp.getDistance() >= 0) {
                return 0;
            }
            bool otherIs0 = w0->getCollisionObject() == other;
            Collider* c = world->ColliderOf(other, otherIs0 ? index0 : index1);
            if (c && std::find(hits->begin(), hits->end(), c) == hits->end()) {
                hits->push_back(c);
            }
            return 0;
        }
    };
    // The static solids whose broadphase boxes meet a moving trigger's.
    struct Statics : btBroadphaseAabbCallback {
        std::vector<btCollisionObject*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == KIND_STATIC) {
                found.push_back(object);
            }
            return true;
        }
    };

    PairTable<std::pair<Collider*, Collider*>>& current = bullet_->currentOverlaps;
    PairTable<TriggerTest>& tested = bullet_->testedTriggers;
    current.Clear();
    tested.Clear();
    btDiscreteDynamicsWorld& world = bullet_->world;
    auto test = [&](Collider& trigger, const btVector3& tMin, const btVector3& tMax,
                    btCollisionObject* other, uint64_t otherSerial) {
        btVector3 oMin, oMax;
        other->getCollisionShape()->getAabb(other->getWorldTransform(), oMin, oMax);
        if (!AabbOverlap(tMin, tMax, oMin, oMax)) {
            return;
        }
        const PairKey key{trigger.serial_, otherSerial};
        TriggerTest now{trigger.object_->getWorldTransform(), other->getWorldTransform(), {}};
        TriggerTest* last = bullet_->triggerTests.Find(key);
        // Neither party moved since the last step: the same overlap, without a test.
        bool same =
            last && last->triggerPose == now.triggerPose && last->otherPose == now.otherPose;
        if (last) {
            now.hits = std::move(last->hits); // the same hits, or at least their room
        }
        if (!same) {
            now.hits.clear();
            Overlaps overlaps;
            overlaps.world = this;
            overlaps.other = other;
            overlaps.hits = &now.hits;
            world.contactPairTest(trigger.object_.get(), other, overlaps);
        }
        for (Collider* hit : now.hits) {
            current.Put({trigger.serial_, hit->serial_}, {&trigger, hit});
        }
        tested.Put(key, std::move(now));
    };
    Statics statics;
    statics.found.swap(bullet_->staticsFound);
    for (Collider* trigger : triggers_) {
        btVector3 tMin, tMax;
        trigger->object_->getCollisionShape()->getAabb(trigger->object_->getWorldTransform(), tMin,
                                                       tMax);
        for (Rigidbody* body : bodies_) {
            if (body->inWorld_ && body != trigger->owner_ && !body->parts_.empty()) {
                test(*trigger, tMin, tMax, body->body_.get(), body->serial_);
            }
        }
        // Static against static never meets, as in the engines the game was made for.
        if (trigger->owner_) {
            statics.found.clear();
            bullet_->broadphase.aabbTest(tMin, tMax, statics);
            for (btCollisionObject* other : statics.found) {
                auto* collider = static_cast<Collider*>(other->getUserPointer());
                test(*trigger, tMin, tMax, other, collider->serial_);
            }
        }
    }
    statics.found.swap(bullet_->staticsFound);
    bullet_->triggerTests.Swap(tested);

    auto makeEvent = [](Event::Kind kind, Collider* trigger, Collider* other) {
        Event e;
        e.kind = kind;
        e.a = trigger;
        e.b = other;
        e.bodyA = trigger->owner_;
        e.bodyB = other->owner_;
        e.hasBodyA = trigger->owner_ != nullptr;
        e.hasBodyB = other->owner_ != nullptr;
        return e;
    };
    for (const auto& [key, pair] : overlaps_) {
        if (!current.Contains(key) && Live(*pair.first) && Live(*pair.second) &&
            pair.first->inWorld_ && pair.second->inWorld_) {
            events.push_back(makeEvent(Event::Kind::TriggerExit, pair.first, pair.second));
        }
    }
    for (const auto& [key, pair] : current) {
        if (!overlaps_.Contains(key)) {
            events.push_back(makeEvent(Event::Kind::TriggerEnter, pair.first, pair.second));
        }
    }
    overlaps_.Swap(current);
}

// ---------------------------------------------------------------------------------------
// Delivery

void PhysicsWorld::Deliver(const Event& e) const {
    auto valid = [&] {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        return a && b && (!e.hasBodyA || e.bodyA) && (!e.hasBodyB || e.bodyB) &&
               a->Object().ActiveInHierarchy() && b->Object().ActiveInHierarchy();
    };
    auto side = [&](const Handle<Collider>& self, const Handle<Rigidbody>& selfBody,
                    const Handle<Collider>& other, const Handle<Rigidbody>& otherBody,
                    Vec3 normal) {
        if (!valid()) {
            return;
        }
        std::vector<Handle<GameObject>> receivers{&self->Object()};
        if (selfBody && &selfBody->Object() != &self->Object()) {
            receivers.emplace_back(&selfBody->Object());
        }
        for (const Handle<GameObject>& receiver : receivers) {
            GameObject* object = receiver.Get();
            if (!object) {
                continue;
            }
            // Handles, because a callback may destroy the components that follow it.
            std::vector<Handle<Component>> components;
            for (const auto& c : object->Components()) {
                components.emplace_back(c.get());
            }
            for (const Handle<Component>& handle : components) {
                if (!valid()) {
                    return;
                }
                Component* component = handle.Get();
                if (!component) {
                    continue;
                }
                Collider* o = other.Get();
                Rigidbody* ob = otherBody.Get();
                if (e.kind == Event::Kind::ContactBegin) {
                    Contact contact;
                    contact.other = ob ? &ob->Object() : &o->Object();
                    contact.otherCollider = o;
                    contact.otherBody = ob;
                    contact.point = e.point;
                    contact.normal = normal;
                    component->OnContactBegin(contact);
                } else {
                    TriggerContact trigger;
                    trigger.other = &o->Object();
                    trigger.otherCollider = o;
                    trigger.otherBody = ob;
                    if (e.kind == Event::Kind::TriggerEnter) {
                        component->OnTriggerEnter(trigger);
                    } else {
                        component->OnTriggerExit(trigger);
                    }
                }
            }
        }
    };
    side(e.a, e.bodyA, e.b, e.bodyB, e.normalTowardA);
    side(e.b, e.bodyB, e.a, e.bodyA, -e.normalTowardA);
}

} // namespace rv

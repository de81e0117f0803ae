/*
 * Keeps an object's transform and its Bullet body in agreement, and carries game code's requests
 * to the body. Bullet's body holds the simulated pose, while the known pose and world version
 * record what the transform last held, so a difference between them means game code teleported the
 * object. FollowTransform turns that difference into a new body pose, and the methods that depend
 * on the pose call it first. OnCreate has to run before there is a body: until then setters store
 * fields or do nothing, and getters fall back to the transform or to zero.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace rv {

namespace {

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}

Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// A body that Bullet merely considers ready to sleep still counts as awake; just the full sleeping
// state matches.
bool Sleeping(const btRigidBody& body) {
    return body.getActivationState() == ISLAND_SLEEPING;
}

// An absent field or a list of the wrong length leaves the axes as they were, so defaults survive
// bad scene data.
void ReadAxes(FieldReader& reader, const char* name, bool (&axes)[3]) {
    std::vector<bool> values;
    if (!reader.Has(name)) {
        return;
    }
    reader.Read(name, values);
    if (values.size() != 3) {
        reader.Error(name, "expected [x, y, z] of true or false");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        axes[i] = values[size_t(i)];
    }
}

} // namespace

RigidbodyConstraints RigidbodyConstraints::All() {
    RigidbodyConstraints c;
    for (int i = 0; i < 3; ++i) {
        c.freezePosition[i] = true;
        c.freezeRotation[i] = true;
    }
    return c;
}

bool RigidbodyConstraints::Any() const {
    for (int i = 0; i < 3; ++i) {
        if (freezePosition[i] || freezeRotation[i]) {
            return true;
        }
    }
    return false;
}

Rigidbody::Rigidbody() = default;

// Leaves the world while body_ and compound_ still exist, since members are destroyed after this
// body runs. world_ is null if OnCreate never ran.
Rigidbody::~Rigidbody() {
    if (world_) {
        world_->Remove(this);
    }
}

void Rigidbody::Load(FieldReader& reader) {
    reader.Read("mass", mass);
    reader.Read("drag", drag);
    reader.Read("angularDrag", angularDrag);
    reader.Read("isKinematic", isKinematic);
    reader.Read("useGravity", useGravity);
    ReadAxes(reader, "freezePosition", constraints.freezePosition);
    ReadAxes(reader, "freezeRotation", constraints.freezeRotation);
    reader.Read("continuousCollision", continuousCollision);
    // Written as a negation so that NaN is rejected along with zero and negative masses.
    if (!(mass > 0)) {
        reader.Error("mass", "must be above 0");
        mass = 1;
    }
    if (drag < 0 || drag > 1) {
        reader.Error("drag", "must lie between 0 and 1");
        drag = 0;
    }
    if (angularDrag < 0 || angularDrag > 1) {
        reader.Error("angularDrag", "must lie between 0 and 1");
        angularDrag = 0.05f;
    }
}

void Rigidbody::OnCreate() {
    world_ = &Context().Get<PhysicsWorld>();
    compound_ = std::make_unique<btCompoundShape>();
    // Bullet keeps a raw pointer to the compound, so compound_ must outlive body_; their
    // declaration order in the class ensures it.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound_.get());
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    body_->setUserIndex(1);
    const Transform& t = GetTransform();
    knownPosition_ = t.Position();
    knownRotation_ = t.Rotation();
    knownWorldVersion_ = t.WorldVersion();
    writtenPosition_ = knownPosition_;
    writtenRotation_ = knownRotation_;
    // Start and known pose are equal here, so drawing before the first step does not slide in from
    // the origin.
    RememberStepStart();
    btTransform pose(
        btQuaternion(knownRotation_.x, knownRotation_.y, knownRotation_.z, knownRotation_.w),
        ToBt(knownPosition_));
    body_->setWorldTransform(pose);
    body_->setInterpolationWorldTransform(pose);
    world_->Add(this);
    world_->Refresh(*this);
}

// Const because getters call it; the fields it updates are mutable. The version check makes the
// usual unmoved case cheap.
void Rigidbody::FollowTransform() const {
    if (!body_ || !IsAlive()) {
        return;
    }
    const Transform& t = GetTransform();
    if (t.WorldVersion() == knownWorldVersion_) {
        return;
    }
    // Stored before the poses are compared, so a version change that left position and rotation
    // alone is examined once and does not count as a teleport.
    knownWorldVersion_ = t.WorldVersion();
    Vec3 position = t.Position();
    Quat rotation = t.Rotation();
    if (position == knownPosition_ && rotation == knownRotation_) {
        return;
    }
    knownPosition_ = position;
    knownRotation_ = rotation;
    // A placed body is drawn where it was put, not on its way there.
    RememberStepStart();
    btTransform pose(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBt(position));
    body_->setWorldTransform(pose);
    // The start of the step too, so that a teleported kinematic body does not push.
    body_->setInterpolationWorldTransform(pose);
    aabbStale_ = true;
    settlePending_ = true;
}

void Rigidbody::RememberStepStart() const {
    stepStartPosition_ = knownPosition_;
    stepStartRotation_ = knownRotation_;
}

// Compares poses rather than versions, and updates nothing, so drawing never applies a teleport
// itself.
bool Rigidbody::PlacedSinceStep() const {
    const Transform& t = GetTransform();
    return !(t.Position() == knownPosition_ && t.Rotation() == knownRotation_);
}

Vec3 Rigidbody::DrawnPosition() const {
    if (!body_ || !world_ || PlacedSinceStep()) {
        return GetTransform().Position();
    }
    // With a step from x = 2 to x = 4 and a fraction of 0.25, the body is drawn at x = 2.5.
    return Vec3::Lerp(stepStartPosition_, knownPosition_, world_->StepFraction());
}

Quat Rigidbody::DrawnRotation() const {
    if (!body_ || !world_ || PlacedSinceStep()) {
        return GetTransform().Rotation();
    }
    return Quat::Slerp(stepStartRotation_, knownRotation_, world_->StepFraction());
}

// Reads the pose back from the transform instead of taking the body's, because conversion through
// a parent may round and the difference would then pass for a teleport.
void Rigidbody::RememberTransformPose() const {
    const Transform& t = GetTransform();
    knownPosition_ = t.Position();
    knownRotation_ = t.Rotation();
    knownWorldVersion_ = t.WorldVersion();
}

void Rigidbody::ApplyConstraints() const {
    if (!body_) {
        return;
    }
    btVector3 linear(1, 1, 1);
    btVector3 angular(1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        linear[i] = constraints.freezePosition[i] ? 0 : 1;
        angular[i] = constraints.freezeRotation[i] ? 0 : 1;
    }
    body_->setLinearFactor(linear);
    body_->setAngularFactor(angular);
    // Bullet's factors scale later impulses, not motion already under way, so the frozen parts are
    // removed here: (3, 4, 0) with y frozen becomes (3, 0, 0).
    body_->setLinearVelocity(body_->getLinearVelocity() * linear);
    body_->setAngularVelocity(body_->getAngularVelocity() * angular);
}

Vec3 Rigidbody::Position() const {
    if (!body_) {
        return GetTransform().Position();
    }
    // Applies a pending teleport first, so a read straight after moving the transform gives the
    // new place.
    FollowTransform();
    return FromBt(body_->getWorldTransform().getOrigin());
}

Quat Rigidbody::Rotation() const {
    if (!body_) {
        return GetTransform().Rotation();
    }
    FollowTransform();
    btQuaternion q = body_->getWorldTransform().getRotation();
    return {q.x(), q.y(), q.z(), q.w()};
}

Vec3 Rigidbody::Velocity() const {
    if (!body_ || Sleeping(*body_)) {
        return {};
    }
    return FromBt(body_->getLinearVelocity());
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (!body_ || isKinematic) {
        return;
    }
    FollowTransform();
    body_->setLinearVelocity(ToBt(velocity) * body_->getLinearFactor());
    // Tests the requested velocity, before frozen axes are removed, so a request wholly along
    // frozen axes still wakes the body.
    if (!(velocity == Vec3{})) {
        body_->activate(true);
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    if (!body_ || Sleeping(*body_)) {
        return {};
    }
    return FromBt(body_->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond) {
    if (!body_ || isKinematic) {
        return;
    }
    FollowTransform();
    body_->setAngularVelocity(ToBt(radiansPerSecond) * body_->getAngularFactor());
    if (!(radiansPerSecond == Vec3{})) {
        body_->activate(true);
    }
}

// Goes through the transform so that both ways of teleporting share one path. Setting the pose it
// already has changes nothing.
void Rigidbody::SetPosition(Vec3 position) {
    GetTransform().SetPosition(position);
    FollowTransform();
}

void Rigidbody::SetRotation(Quat rotation) {
    GetTransform().SetRotation(rotation);
    FollowTransform();
}

void Rigidbody::AddForce(Vec3 force) {
    if (!body_ || isKinematic || force == Vec3{}) {
        return;
    }
    // Forces add up until the step: two calls of 5 on a mass of 2 give an acceleration of 5. A
    // central force does not depend on the pose, so no teleport needs applying first.
    body_->applyCentralForce(ToBt(force));
    body_->activate(true);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    // Before creation the field alone is set, and OnCreate's Refresh hands it to Bullet.
    if (world_) {
        FollowTransform();
        world_->Refresh(*this);
    }
}

void Rigidbody::MovePosition(Vec3 position) {
    // Held until the world's next step takes it. Position and rotation are separate requests, so
    // either can be made alone.
    movePosition_ = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
    moveRotation_ = rotation.Normalized();
}

void Rigidbody::SetConstraints(const RigidbodyConstraints& c) {
    constraints = c;
    if (world_) {
        world_->Refresh(*this);
    }
}

bool Rigidbody::IsSleeping() const {
    return body_ && Sleeping(*body_);
}

void Rigidbody::WakeUp() {
    if (body_ && !isKinematic) {
        body_->activate(true);
    }
}

void Rigidbody::Sleep() {
    if (!body_ || isKinematic) {
        return;
    }
    body_->setLinearVelocity({0, 0, 0});
    body_->setAngularVelocity({0, 0, 0});
    // Drops forces added since the last step, which would otherwise stay stored on the sleeping
    // body.
    body_->clearForces();
    body_->setDeactivationTime(0);
    body_->setActivationState(ISLAND_SLEEPING);
}

} // namespace rv

#pragma once
// Where a transform is drawn this frame. Physics steps at its own rate, so a moving body's
// stepped pose jumps by whole steps; what is drawn takes the body's pose between its last two
// steps (Rigidbody::DrawnPosition), and everything under the body rides along with it. A
// transform under no body is drawn where it is.

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace rv {

class Rigidbody;
class Transform;

struct DrawnPose {
    Vec3 position;
    Quat rotation;

    // body: the nearest Rigidbody at or above the transform's object, or null.
    static DrawnPose Of(const Transform& transform, const Rigidbody* body);
};

// The drawn pose of one object, with its body looked up once (and again only when the
// object is moved to another parent).
class DrawnPoseSource {
public:
    DrawnPose Of(const Transform& transform) const;
    // The nearest Rigidbody at or above the transform's object, or null.
    const Rigidbody* Body(const Transform& transform) const;

private:
    mutable Handle<Rigidbody> body_;
    mutable const Transform* parent_ = nullptr;
    mutable bool looked_ = false;
};

} // namespace rv

/*
 * Finds where an object is drawn by applying its body's offset between stepped and drawn pose,
 * with the body lookup cached per parent.
 */
#include "platform/render/DrawnPose.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace rv {

DrawnPose DrawnPose::Of(const Transform& transform, const Rigidbody* body) {
    DrawnPose stepped{transform.Position(), transform.Rotation()};
    if (body == nullptr) {
        return stepped;
    }
    const Transform& bodyTransform = body->GetTransform();
    Vec3 bodyPosition = bodyTransform.Position();
    Quat bodyRotation = bodyTransform.Rotation();
    Vec3 drawnPosition = body->DrawnPosition();
    Quat drawnRotation = body->DrawnRotation();
    if (drawnPosition == bodyPosition && drawnRotation == bodyRotation) {
        return stepped;
    }
    if (&bodyTransform == &transform) {
        return {drawnPosition, drawnRotation};
    }
    // The turn from stepped to drawn pose also swings the child around the body. Without a turn, a
    // body stepped at 1.2 and drawn at 1 moves a child from 1.7 to 1.5.
    Quat turn = drawnRotation * bodyRotation.Inverse();
    return {drawnPosition + turn * (stepped.position - bodyPosition), turn * stepped.rotation};
}

const Rigidbody* DrawnPoseSource::Body(const Transform& transform) const {
    // The flag is needed because a root object's null parent equals the initial parent_.
    if (!looked_ || transform.Parent() != parent_) {
        looked_ = true;
        parent_ = transform.Parent();
        body_ = transform.Object().GetComponentInParent<Rigidbody>();
    }
    return body_.Get();
}

DrawnPose DrawnPoseSource::Of(const Transform& transform) const {
    return DrawnPose::Of(transform, Body(transform));
}

} // namespace rv

#pragma once
// A perspective camera. It looks along its object's +z with +y up; the picture fills the
// engine's screen (the window's drawable pixels, or the headless stand-in).

#include "platform/core/Component.h"
#include "platform/math/Mat4.h"
#include "platform/math/Math.h"

namespace rv {

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    Rgba backgroundColor{0.75f, 0.91f, 0.95f, 1};
    float near = 0.1f; // world units along the view
    float far = 300;

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

    // Pixels from the bottom-left corner of the screen; z is the distance along the view
    // (negative behind the camera).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Width over height of the screen.
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // The view that is drawn may sit off the camera's pose by what whoever moves the camera
    // sets each frame: a follower of a body drawn between physics steps moves the drawn view
    // with it. Projection to the screen keeps the camera's own pose.
    void SetDrawnOffset(Vec3 worldOffset) { drawnOffset_ = worldOffset; }
    Vec3 DrawnPosition() const;
    Mat4 DrawnViewMatrix() const;

private:
    Vec3 drawnOffset_{};
};

} // namespace rv

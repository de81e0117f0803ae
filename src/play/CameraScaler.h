#pragma once
// Widens the camera's field of view on screens narrower than 1 : 2 and switches to a fixed
// one on tablet-shaped screens, so the table keeps its width on every phone.
//
// Scene fields: "camera" (the Camera to adjust), "iPadFieldOfView" (vertical, degrees).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rv {

class Camera;

class CameraScaler : public Component {
public:
    // Width over height at and below which the view is widened.
    static constexpr float PERFECT_RESOLUTION_ASPECT = 0.5f;
    // Width over height at and above which the tablet view is used (the float nearest
    // 1024 / 1366).
    static constexpr float IPAD_RESOLUTION_ASPECT = 0.7496339678764343f;

    Handle<Camera> camera;
    float iPadFieldOfView = 60;

    // The vertical field of view for a screen of width x height pixels, given the camera's
    // authored one.
    float FieldOfViewFor(int width, int height) const;
    float AuthoredFieldOfView() const { return cur_; }

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnUpdate() override;

private:
    float cur_ = 60;
};

} // namespace rv

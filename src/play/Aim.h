#pragma once
// The aim guide: a row of circles in front of the ball that grows longer and turns toward the
// full-strength colour as the drag grows.
//
// Scene fields: "minCirclesCount", "maxCirclesCount" (shown at coefficient 0; made, all shown
// at 1), "zDistanceBetweenCircles", "firstZDistance" (along the guide's forward axis),
// "beginScale", "scaleCoefficient" (first circle's scale; factor per further circle),
// "circleTemplate" (template with a MeshRenderer on its root or a child), "xEulerAngle" (tilt
// of every circle), "normalColor", "maxForceColor".

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

#include <vector>

namespace rv {

class MeshRenderer;

class Aim : public Component {
public:
    int minCirclesCount = 0;
    int maxCirclesCount = 0;
    float zDistanceBetweenCircles = 0;
    float firstZDistance = 0;
    float beginScale = 1;
    float scaleCoefficient = 1;
    TemplateRef circleTemplate;
    float xEulerAngle = 0;
    Rgba normalColor{1, 1, 1, 1};
    Rgba maxForceColor{1, 0, 0, 1};

    // Shows minCirclesCount + (maxCirclesCount - minCirclesCount) * coefficient circles, in
    // the colour blended toward maxForceColor by the coefficient (clamped to 0..1).
    void ChangeLength(float coefficient);
    void DisableAim();

    // In creation order; index i sits at firstZDistance + i * zDistanceBetweenCircles.
    const std::vector<Handle<MeshRenderer>>& AllCircles() const { return allCircles_; }
    // How many circles are shown now.
    int ShownCount() const;

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    std::vector<Handle<MeshRenderer>> allCircles_;
    bool created_ = false;
};

} // namespace rv

#pragma once
// One circle of the stages bar. The picture inside it shows the stage's state by its scale:
// nothing while the stage is ahead, half size while it is played, full once it is passed.
//
// Scene fields: "filledImage" (the inner picture, a UI element), "halfFilledScaleAnimationInfo",
// "halfFilledScale", "filledScaleAnimationInfo", "filledScale".

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"

namespace rv {

class UiRect;

class StageImage : public Component {
public:
    Handle<UiRect> filledImage;
    AnimationInfo halfFilledScaleAnimationInfo;
    float halfFilledScale = 0.5f;
    AnimationInfo filledScaleAnimationInfo;
    float filledScale = 1;

    // Empties the circle at once; a grow already running goes on.
    void Reset();
    void HalfFill();
    void Fill();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    void GrowTo(float scale, const AnimationInfo& animation);
};

} // namespace rv

/*
 * Shows a stage's state by scaling the inner picture: Reset sets it to zero at once, while
 * HalfFill and Fill animate it through GrowTo.
 */
#include "ui/StageImage.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweens.h"

namespace rv {

void StageImage::Load(FieldReader& reader) {
    reader.Read("filledImage", filledImage);
    reader.Read("halfFilledScaleAnimationInfo", halfFilledScaleAnimationInfo);
    reader.ReadAtLeast("halfFilledScale", halfFilledScale, 0.0f);
    reader.Read("filledScaleAnimationInfo", filledScaleAnimationInfo);
    reader.ReadAtLeast("filledScale", filledScale, 0.0f);
}

void StageImage::OnCreate() {
    Reset();
}

void StageImage::OnDestroy() {
    // A grow still running is stopped here; GrowTo files its tween under this component's address.
    GetEngine().tweens.Kill(this);
}

void StageImage::Reset() {
    if (UiRect* image = filledImage.Get()) {
        image->GetTransform().SetLocalScale({0, 0, 0});
    }
}

void StageImage::HalfFill() {
    GrowTo(halfFilledScale, halfFilledScaleAnimationInfo);
}

void StageImage::Fill() {
    GrowTo(filledScale, filledScaleAnimationInfo);
}

void StageImage::GrowTo(float scale, const AnimationInfo& animation) {
    TweenManager& tweens = GetEngine().tweens;
    // Stops an earlier grow first, so that a Fill soon after a HalfFill does not leave two tweens
    // pulling the scale to different sizes.
    tweens.Kill(this);
    if (UiRect* image = filledImage.Get()) {
        TweenScale(tweens, *image, {scale, scale}, animation.duration)
            .SetEase(animation.curve)
            .SetId(this);
    }
}

} // namespace rv

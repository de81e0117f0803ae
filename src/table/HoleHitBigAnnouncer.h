#pragma once
// The big praise label: grows in from almost nothing at its parent's anchor while it fades
// in, starts to fade out after a while and destroys itself when the fade ends. A newer big
// label hides it at once.
//
// Scene fields: "announcerType", "canvasGroup" (the OpacityGroup that fades it),
// "fadeAnimationInfo" (fade in and fade out), "scaleAnimationInfo" (the growth),
// "delayForHide" (seconds from the show to the start of the hide, default 2).

#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"
#include "table/BaseAnnouncer.h"

namespace rv {

class OpacityGroup;

class HoleHitBigAnnouncer : public BaseAnnouncer {
public:
    static constexpr float START_SCALE = 0.001f;

    Handle<OpacityGroup> canvasGroup;
    AnimationInfo fadeAnimationInfo;
    AnimationInfo scaleAnimationInfo;
    float delayForHide = 2;

    void Initialize(Vec2 anchoredPosition) override;
    void Show(bool isImmediately) override;
    void Hide(bool isImmediately) override;

    void Load(FieldReader& reader) override;
};

} // namespace rv

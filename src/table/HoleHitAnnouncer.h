#pragma once
// The small praise label: pops up where the hole is seen, drifts by an offset while it fades
// in, stays, fades out and destroys itself. It is never hidden early.
//
// Scene fields: "announcerType", "canvasGroup" (the OpacityGroup that fades it),
// "showFadeAnimation", "hideFadeAnimation", "delayForHide" (seconds fully visible), "offset"
// (UI units of the drift), "offsetAnimation".

#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"
#include "table/BaseAnnouncer.h"

namespace rv {

class OpacityGroup;

class HoleHitAnnouncer : public BaseAnnouncer {
public:
    Handle<OpacityGroup> canvasGroup;
    AnimationInfo showFadeAnimation;
    AnimationInfo hideFadeAnimation;
    float delayForHide = 0;
    Vec2 offset{};
    AnimationInfo offsetAnimation;

    void Initialize(Vec2 anchoredPosition) override;
    void Show(bool isImmediately) override;
    void Hide(bool isImmediately) override;

    void Load(FieldReader& reader) override;
};

} // namespace rv

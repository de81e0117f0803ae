#pragma once
// Eases a UI element in when it first shows: it grows from fromScale to its full size while
// the opacity group on its object (if any) fades from 0 to 1. Screens are fresh copies at
// every showing, so their appearance plays each time; elements that are shown again without
// being rebuilt (the skip button) call Play. It runs on unscaled time, so a frozen game never
// leaves a half-faded screen.
//
// Scene fields: "fromScale" (uniform scale at the start), "animation" (duration and ease),
// "delay" (seconds before it starts; the element waits invisible).

#include "platform/core/Component.h"
#include "platform/math/EaseCurve.h"

namespace rv {

class AppearAnimation : public Component {
public:
    float fromScale = 0.85f;
    AnimationInfo animation{0.3f, EaseCurve::EaseOut()};
    float delay = 0;

    void Play();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Hide();
};

} // namespace rv

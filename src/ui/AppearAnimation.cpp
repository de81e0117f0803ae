/*
 * Plays a UI element's entrance by tweening its scale and opacity up from a hidden state. OnCreate
 * hides it, OnStart plays it, and Play may be called again at any later time. Both tweens share
 * this component's id, and a missing UiRect or OpacityGroup only drops its own half.
 */
#include "ui/AppearAnimation.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweens.h"

namespace rv {

void AppearAnimation::Load(FieldReader& reader) {
    reader.ReadAtLeast("fromScale", fromScale, 0.0f);
    reader.Read("animation", animation);
    reader.ReadAtLeast("delay", delay, 0.0f);
}

void AppearAnimation::OnCreate() {
    // Hidden from the start, so the frame before the first activation shows nothing yet.
    Hide();
}

void AppearAnimation::OnStart() {
    Play();
}

void AppearAnimation::Hide() {
    if (UiRect* rect = Object().GetComponent<UiRect>()) {
        rect->GetTransform().SetLocalScale({fromScale, fromScale, fromScale});
    }
    if (OpacityGroup* group = Object().GetComponent<OpacityGroup>()) {
        group->alpha = 0;
    }
}

void AppearAnimation::OnDestroy() {
    GetEngine().tweens.Kill(this);
}

void AppearAnimation::Play() {
    TweenManager& tweens = GetEngine().tweens;
    // Stops an earlier run before hiding, or its tweens would go on writing over the start values.
    tweens.Kill(this);
    Hide();
    if (UiRect* rect = Object().GetComponent<UiRect>()) {
        // During the delay the element keeps the hidden values: a delay of 0.2 with a duration of
        // 0.3 seconds ends 0.5 seconds after the call.
        TweenScale(tweens, *rect, {1, 1}, animation.duration)
            .SetEase(animation.curve)
            .SetDelay(delay)
            .SetIgnoreTimeScale()
            .SetId(this);
    }
    if (OpacityGroup* group = Object().GetComponent<OpacityGroup>()) {
        TweenOpacity(tweens, *group, 1, animation.duration)
            .SetEase(animation.curve)
            .SetDelay(delay)
            .SetIgnoreTimeScale()
            .SetId(this);
    }
}

} // namespace rv

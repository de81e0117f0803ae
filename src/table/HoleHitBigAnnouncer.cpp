/*
 * Grows and fades in the big praise label, then takes it away after a set time. Initialize leaves
 * it transparent and tiny; Show starts the fade, the growth and a timer that calls Hide(false).
 * Hide stops all of these by their shared id, fades the label out and destroys it at the end of
 * that fade, or at once when asked.
 */
#include "table/HoleHitBigAnnouncer.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweens.h"

namespace rv {

void HoleHitBigAnnouncer::Load(FieldReader& reader) {
    BaseAnnouncer::Load(reader);
    reader.Read("canvasGroup", canvasGroup);
    reader.Read("fadeAnimationInfo", fadeAnimationInfo);
    reader.Read("scaleAnimationInfo", scaleAnimationInfo);
    reader.ReadAtLeast("delayForHide", delayForHide, 0.0f);
}

void HoleHitBigAnnouncer::Initialize(Vec2 anchoredPosition) {
    BaseAnnouncer::Initialize(anchoredPosition);
    if (OpacityGroup* group = canvasGroup.Get()) {
        group->alpha = 0;
    }
    GetTransform().SetLocalScale({START_SCALE, START_SCALE, START_SCALE});
}

void HoleHitBigAnnouncer::Show(bool isImmediately) {
    BaseAnnouncer::Show(isImmediately);
    TweenManager& tweens = GetEngine().tweens;
    if (OpacityGroup* group = canvasGroup.Get()) {
        TweenOpacity(tweens, *group, 1, fadeAnimationInfo.duration)
            .SetEase(fadeAnimationInfo.curve)
            .SetId(this);
    }
    if (UiRect* rect = mainRect_.Get()) {
        TweenScale(tweens, *rect, {1, 1}, scaleAnimationInfo.duration)
            .SetEase(scaleAnimationInfo.curve)
            .SetId(this);
    }
    // The delay counts from the show, not from the end of the fade in: with a delay of 2 and a
    // fade of 0.5 seconds, the label is fully opaque for 1.5 seconds.
    tweens.NewSequence()
        .AppendInterval(delayForHide)
        .AppendCallback([this] { Hide(false); })
        .SetId(this)
        .SetTarget(Life());
}

void HoleHitBigAnnouncer::Hide(bool isImmediately) {
    BaseAnnouncer::Hide(isImmediately);
    TweenManager& tweens = GetEngine().tweens;
    // Drops a fade in that is still running, which would pull against the fade out on the same
    // alpha, and the pending timer, which would call Hide again. It has to come before the new
    // fade, which takes the same id.
    tweens.Kill(this);
    OpacityGroup* group = canvasGroup.Get();
    if (group) {
        TweenOpacity(tweens, *group, 0, fadeAnimationInfo.duration)
            .SetEase(fadeAnimationInfo.curve)
            .SetId(this)
            .OnComplete([this] { GetScene().Destroy(&Object()); });
    }
    // Without a group there is nothing to fade: the label goes at once.
    if (isImmediately || group == nullptr) {
        GetScene().Destroy(&Object());
    }
}

} // namespace rv

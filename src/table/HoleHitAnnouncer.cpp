/*
 * Runs the small praise label from hidden to destroyed without further calls. Initialize makes it
 * transparent, Show starts a drift and a fade sequence side by side, and the end of that sequence
 * calls Hide(true), which destroys the object. All tweens carry this label as their id, so one
 * Kill stops them together.
 */
#include "table/HoleHitAnnouncer.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweens.h"

namespace rv {

void HoleHitAnnouncer::Load(FieldReader& reader) {
    BaseAnnouncer::Load(reader);
    reader.Read("canvasGroup", canvasGroup);
    reader.Read("showFadeAnimation", showFadeAnimation);
    reader.Read("hideFadeAnimation", hideFadeAnimation);
    reader.ReadAtLeast("delayForHide", delayForHide, 0.0f);
    reader.Read("offset", offset);
    reader.Read("offsetAnimation", offsetAnimation);
}

void HoleHitAnnouncer::Initialize(Vec2 anchoredPosition) {
    BaseAnnouncer::Initialize(anchoredPosition);
    if (OpacityGroup* group = canvasGroup.Get()) {
        group->alpha = 0;
    }
}

void HoleHitAnnouncer::Show(bool isImmediately) {
    BaseAnnouncer::Show(isImmediately);
    TweenManager& tweens = GetEngine().tweens;
    if (UiRect* rect = mainRect_.Get()) {
        // The target is relative to where the label stands now, so Initialize has to place it
        // before Show.
        TweenAnchoredPosition(tweens, *rect, rect->anchoredPosition + offset,
                              offsetAnimation.duration)
            .SetEase(offsetAnimation.curve)
            .SetId(this);
    }
    OpacityGroup* group = canvasGroup.Get();
    if (group == nullptr) {
        return;
    }
    Tween& fadeIn = TweenOpacity(tweens, *group, 1, showFadeAnimation.duration)
                        .SetEase(showFadeAnimation.curve)
                        .SetId(this);
    Tween& fadeOut = TweenOpacity(tweens, *group, 0, hideFadeAnimation.duration)
                         .SetEase(hideFadeAnimation.curve)
                         .SetId(this);
    // With a fade in of 0.2, a delay of 1 and a fade out of 0.3 seconds, the label goes after 1.5
    // seconds, even if the drift is still under way.
    tweens.NewSequence()
        .Append(fadeIn)
        .AppendInterval(delayForHide)
        .Append(fadeOut)
        .SetId(this)
        .SetTarget(Life())
        .OnComplete([this] { Hide(true); });
}

void HoleHitAnnouncer::Hide(bool isImmediately) {
    BaseAnnouncer::Hide(isImmediately);
    if (isImmediately) {
        // The drift has no target of its own, so it is killed by id before the object it moves
        // goes away.
        GetEngine().tweens.Kill(this);
        GetScene().Destroy(&Object());
    }
}

} // namespace rv

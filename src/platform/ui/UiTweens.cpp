/*
 * Builds tweens from a getter, a setter, an end value and a duration, and returns them for further
 * settings. The lambdas hold raw pointers, so SetTarget with the element's Life() must stay on
 * each, or a tween could write to an element that is gone.
 */
#include "platform/ui/UiTweens.h"

#include "platform/core/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace rv {

Tween& TweenAnchoredPosition(TweenManager& tweens, UiRect& rect, Vec2 end, float seconds) {
    UiRect* r = &rect;
    return tweens
        .To([r] { return r->anchoredPosition; }, [r](Vec2 v) { r->anchoredPosition = v; }, end,
            seconds)
        .SetTarget(rect.Life());
}

Tween& TweenScale(TweenManager& tweens, UiRect& rect, Vec2 end, float seconds) {
    Transform* t = &rect.GetTransform();
    return tweens
        .To(
            [t] {
                return Vec2{t->LocalScale().x, t->LocalScale().y};
            },
            [t](Vec2 v) {
                // An end of (2, 3) arrives at a scale of (2, 3, 2); a different z is lost at the
                // first write.
                t->SetLocalScale({v.x, v.y, v.x});
            },
            end, seconds)
        .SetTarget(rect.Life());
}

Tween& TweenColor(TweenManager& tweens, Graphic& graphic, Rgba end, float seconds) {
    Graphic* g = &graphic;
    return tweens.To([g] { return g->color; }, [g](Rgba c) { g->color = c; }, end, seconds)
        .SetTarget(graphic.Life());
}

// TweenColor on the same graphic writes the alpha as well, so the two running together overwrite
// each other's alpha.
Tween& TweenAlpha(TweenManager& tweens, Graphic& graphic, float end, float seconds) {
    Graphic* g = &graphic;
    return tweens.To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, end, seconds)
        .SetTarget(graphic.Life());
}

Tween& TweenOpacity(TweenManager& tweens, OpacityGroup& group, float end, float seconds) {
    OpacityGroup* g = &group;
    return tweens.To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, end, seconds)
        .SetTarget(group.Life());
}

Tween& TweenFillAmount(TweenManager& tweens, UiImage& image, float end, float seconds) {
    UiImage* i = &image;
    return tweens
        .To([i] { return i->fillAmount; }, [i](float f) { i->fillAmount = f; }, end, seconds)
        .SetTarget(image.Life());
}

} // namespace rv

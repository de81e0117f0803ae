#pragma once
// Tweens of UI elements through the engine's tween library. Each targets the element it
// animates, so it dies silently with it; give it an id (SetId) to kill or complete it by id.

#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

namespace rv {

class Graphic;
class OpacityGroup;
class TweenManager;
class UiImage;
class UiRect;

Tween& TweenAnchoredPosition(TweenManager& tweens, UiRect& rect, Vec2 end, float seconds);
// The object's local scale on x and y (z is set to the same as x, for uniform scales).
Tween& TweenScale(TweenManager& tweens, UiRect& rect, Vec2 end, float seconds);
Tween& TweenColor(TweenManager& tweens, Graphic& graphic, Rgba end, float seconds);
// Only the colour's alpha; the other channels stay free for other changes.
Tween& TweenAlpha(TweenManager& tweens, Graphic& graphic, float end, float seconds);
Tween& TweenOpacity(TweenManager& tweens, OpacityGroup& group, float end, float seconds);
Tween& TweenFillAmount(TweenManager& tweens, UiImage& image, float end, float seconds);

} // namespace rv

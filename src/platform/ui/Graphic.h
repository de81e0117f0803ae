#pragma once
// Base of the UI elements that draw (images, texts): a colour, and whether pointer presses
// stop at it. An element that is inactive, disabled or has raycastTarget off is never hit; a
// fully transparent one still is (an invisible input surface is an image with alpha 0).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "platform/ui/UiPlacement.h"

namespace rv {

class Button;
class DrawKey;
class UiPainter;

class Graphic : public Component {
public:
    Rgba color{1, 1, 1, 1};
    bool raycastTarget = true;

    // Adds the element's triangles; `alpha` is the product of the opacity groups above it.
    virtual void Paint(UiPainter& painter, const UiPlacement& placement, float alpha) = 0;
    // Adds everything of this graphic that Paint reads besides its placement and `alpha`
    // (whether it is shown, its colour and tint; a subclass adds its own fields).
    virtual void AddDrawKey(DrawKey& key, double unscaledSeconds) const;

    // The colour drawn: the authored colour times the tint of the button that drives this
    // graphic, times `alpha`.
    Rgba DrawColor(float alpha) const;
    // The button whose state tints this graphic (one at a time; the last one set wins).
    void SetTintSource(Button* button);

protected:
    void LoadColor(FieldReader& reader);
    void LoadRaycastTarget(FieldReader& reader);

private:
    Handle<Button> tintSource_;
};

} // namespace rv

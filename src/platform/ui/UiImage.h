#pragma once
// A UI picture: a sprite (or plain colour without one) tinted by the colour, drawn over the
// element's rectangle. Simple stretches the sprite; sliced keeps the sprite's border edges at
// their size and stretches the middle (round-cornered buttons); filled draws only the part
// given by fillAmount: horizontally or vertically from an edge, or radially, sweeping 360
// degrees around the centre from fillOrigin (a countdown ring from the top, clockwise).

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <memory>

namespace rv {

class UiImage : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    enum class FillOrigin { Bottom, Right, Top, Left };

    // color and raycastTarget come from Graphic.
    std::shared_ptr<Sprite> sprite;
    Type imageType = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Top;
    bool fillClockwise = true;
    float fillAmount = 1; // 0..1; values outside draw as empty or full

    void Load(FieldReader& reader) override;
    void Paint(UiPainter& painter, const UiPlacement& placement, float alpha) override;
    void AddDrawKey(DrawKey& key, double unscaledSeconds) const override;

private:
    void PaintSliced(UiPainter& painter, const UiPlacement& placement, Rgba color) const;
    void PaintFilled(UiPainter& painter, const UiPlacement& placement, Rgba color) const;
    void PaintRadial(UiPainter& painter, const UiPlacement& placement, Rgba color,
                     float amount) const;
};

} // namespace rv

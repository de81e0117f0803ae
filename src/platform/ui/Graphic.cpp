#include "platform/ui/Graphic.h"

#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"

namespace rv {

void Graphic::LoadColor(FieldReader& reader) {
    reader.Read("color", color);
}

void Graphic::LoadRaycastTarget(FieldReader& reader) {
    reader.Read("raycastTarget", raycastTarget);
}

Rgba Graphic::DrawColor(float alpha) const {
    Rgba tint{1, 1, 1, 1};
    if (const Button* button = tintSource_.Get()) {
        tint = button->CurrentTint();
    }
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * alpha};
}

void Graphic::SetTintSource(Button* button) {
    tintSource_ = button;
}

} // namespace rv

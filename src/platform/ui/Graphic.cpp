#include "platform/ui/Graphic.h"

#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawKey.h"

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

void Graphic::AddDrawKey(DrawKey& key, double) const {
    key.Add(IsActiveAndEnabled());
    key.Add(color);
    const Button* button = tintSource_.Get();
    key.Add(button);
    if (button == nullptr) {
        return;
    }
    if (!GetTransform().IsChildOf(button->GetTransform())) {
        // Groups above a button elsewhere are not in the UI's key: its tint is.
        key.Add(button->CurrentTint());
        return;
    }
    // The tint's inputs, but for the groups up the hierarchy, which the UI's key holds: the
    // tint itself would walk them for every graphic.
    key.Add(button->interactable);
    key.Add(button->IsActiveAndEnabled());
    key.Add(button->Pressed());
    key.Add(button->normalTint);
    key.Add(button->pressedTint);
    key.Add(button->disabledTint);
}

void Graphic::SetTintSource(Button* button) {
    tintSource_ = button;
}

} // namespace rv

/*
 * Turns pointer events into a held state and clicks, and supplies the tint for the target graphic.
 * Presses, clicks and tints each ask IsInteractable afresh, so a change of state needs no
 * notification.
 */
#include "platform/ui/Button.h"

#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OpacityGroup.h"

namespace rv {

void Button::Load(FieldReader& reader) {
    reader.Read("interactable", interactable);
    reader.Read("targetGraphic", targetGraphic);
    reader.Read("normalTint", normalTint);
    reader.Read("pressedTint", pressedTint);
    reader.Read("disabledTint", disabledTint);
}

void Button::OnCreate() {
    if (!targetGraphic) {
        targetGraphic = Object().GetComponent<Graphic>();
    }
    if (Graphic* graphic = targetGraphic.Get()) {
        graphic->SetTintSource(this);
    }
}

void Button::AddListener(std::function<void()> listener) {
    // Calling an empty std::function throws, so empty ones are never stored.
    if (listener) {
        listeners_.push_back(std::move(listener));
    }
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && OpacityGroup::AllowsInteraction(Object());
}

void Button::Click() {
    if (!IsInteractable()) {
        return;
    }
    Handle<Button> self(this);
    OnClick.Raise();
    // A listener may destroy the button or add listeners: walk a copy while it lives.
    std::vector<std::function<void()>> listeners = listeners_;
    for (const auto& listener : listeners) {
        if (!self) {
            break;
        }
        listener();
    }
    // A static event, so it can still be raised when a listener has destroyed this button.
    OnAnyClick.Raise();
}

Rgba Button::CurrentTint() const {
    // Tested before the held state: a button switched off while pressed shows the disabled tint.
    if (!IsInteractable()) {
        return disabledTint;
    }
    return pressed_ ? pressedTint : normalTint;
}

void Button::OnPointerDown(const PointerEvent&) {
    // A press that starts while the button is off does not count as held, even if it is switched
    // on before release.
    pressed_ = IsInteractable();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

} // namespace rv

#pragma once
// A pressable UI element. Presses reach it through a graphic on its object or below (an image
// or a text); a click (press and release over it, no drag between) raises OnClick and then
// calls the added listeners, when the button is enabled, interactable and under no opacity
// group that has interaction off. Its target graphic is tinted by its state: normal, pressed
// while held, disabled when it cannot be clicked. A disabled button component takes no
// pointer events at all, so they go on to its ancestors.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/input/PointerEvent.h"
#include "platform/math/Math.h"

#include <functional>
#include <vector>

namespace rv {

class Graphic;

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic; // default: the graphic on the button's own object
    Rgba normalTint{1, 1, 1, 1};
    Rgba pressedTint{0.78f, 0.78f, 0.78f, 1};
    Rgba disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    Event<> OnClick{"Button.OnClick"};
    // Every click of every button, after its own listeners, so that a press that switches the
    // sound on is heard and one that switches it off is not (the interface sounds hear it).
    static inline Event<> OnAnyClick{"Button.OnAnyClick"};

    void Load(FieldReader& reader) override;
    void OnCreate() override;

    // Listeners called after OnClick, in the order added.
    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    // Whether a press would click now.
    bool IsInteractable() const;
    // Clicks as a press and release would (raises nothing when it cannot be clicked).
    void Click();
    // The tint the target graphic is drawn with now.
    Rgba CurrentTint() const;
    bool Pressed() const { return pressed_; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;

private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

} // namespace rv

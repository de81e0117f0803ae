#pragma once
// The root behaviour of every screen template. A screen is built from its template when the
// screen manager shows it and destroyed when it hides it, so each showing is a fresh copy whose
// creation and first-activation hooks run again.
//
// Scene fields: "screenType" (the kind this template provides: "Menu", "Game", "End", "Dead",
// "Debug", "Restart"), "focusedButton" (the button a game controller presses first; without
// it, the screen's first pressable button).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "ui/ScreenType.h"

namespace rv {

class Button;

class BaseScreen : public Component {
public:
    ScreenType screenType = ScreenType::None;
    Handle<Button> focusedButton;

    ScreenType GetScreenType() const { return screenType; }

    // Makes the screen's object active and its focused button the controller's.
    virtual void Show();
    // Makes the screen's object inactive, then destroys it.
    virtual void Hide();

    void Load(FieldReader& reader) override;
};

} // namespace rv

#pragma once
// The root behaviour of every screen template. A screen is built from its template when the
// screen manager shows it and destroyed when it hides it, so each showing is a fresh copy whose
// creation and first-activation hooks run again.
//
// Scene fields: "screenType" (the kind this template provides: "Menu", "Game", "End", "Dead",
// "Debug", "Restart").

#include "platform/core/Component.h"
#include "ui/ScreenType.h"

namespace rv {

class BaseScreen : public Component {
public:
    ScreenType screenType = ScreenType::None;

    ScreenType GetScreenType() const { return screenType; }

    // Makes the screen's object active.
    virtual void Show();
    // Makes the screen's object inactive, then destroys it.
    virtual void Hide();

    void Load(FieldReader& reader) override;
};

} // namespace rv

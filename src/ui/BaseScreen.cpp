/*
 * Gives screens their shared loading, showing and hiding. Show activates the object and hands its
 * button to the controller focus; Hide deactivates the object and destroys it, so a hidden screen
 * cannot be shown again.
 */
#include "ui/BaseScreen.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace rv {

void BaseScreen::Load(FieldReader& reader) {
    reader.ReadEnum("screenType", screenType,
                    {{"None", ScreenType::None},
                     {"Menu", ScreenType::Menu},
                     {"Game", ScreenType::Game},
                     {"End", ScreenType::End},
                     {"Dead", ScreenType::Dead},
                     {"Debug", ScreenType::Debug},
                     {"Restart", ScreenType::Restart}});
    reader.Read("focusedButton", focusedButton);
}

void BaseScreen::Show() {
    Object().SetActive(true);
    // Comes after the activation, so the button's screen is already active when it takes the
    // focus. An unset button is passed on as null.
    GetEngine().ui.FocusButton(focusedButton.Get());
}

void BaseScreen::Hide() {
    Object().SetActive(false);
    GetScene().Destroy(&Object());
}

} // namespace rv

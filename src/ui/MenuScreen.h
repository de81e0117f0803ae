#pragma once
// The screen before each attempt, over the level already laid out. It carries the vibration
// switch, the game's only setting (stored as "vibroOn": 0 off, anything else on, absent on),
// and the shop and no-ads buttons, which do nothing yet. Play begins when the player starts
// aiming; the screen manager then replaces the menu with the game screen.
//
// Both feedback switches (haptics and vibration) start off with the app; this screen is the
// only place that turns them on, so they always match the stored setting.
//
// Scene fields: "screenType", "vibroButton", "shopButton", "adsButton" (UI buttons),
// "vibroImage" (the switch's picture), "vibroOnSprite", "vibroOffSprite" (sprites). The
// screen's root needs a graphic over its area to hear presses on it.

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/input/PointerEvent.h"
#include "ui/BaseScreen.h"

#include <memory>

namespace rv {

class Button;
class UiImage;
struct Sprite;

class MenuScreen : public BaseScreen, public PointerDownHandler {
public:
    static constexpr const char* VIBRO_ON_KEY = "vibroOn";

    // The first press on this copy of the screen.
    Event<> OnGameStarted{"MenuScreen.OnGameStarted"};

    Handle<Button> vibroButton;
    Handle<Button> shopButton;
    Handle<Button> adsButton;
    Handle<UiImage> vibroImage;
    std::shared_ptr<Sprite> vibroOnSprite;
    std::shared_ptr<Sprite> vibroOffSprite;

    bool IsGameStarted() const { return isGameStarted_; }
    // Flips the stored setting and both switches; a switch to on plays a sample of each.
    void ToggleVibration();

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnPointerDown(const PointerEvent& event) override;

private:
    void SetSwitches(bool on);
    void ShowState(bool on);

    bool isGameStarted_ = false;
};

} // namespace rv

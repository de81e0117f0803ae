#pragma once
// The screen before each attempt, over the level already laid out. It carries the game's two
// settings, the vibration switch (stored as "vibroOn": 0 off, anything else on, absent on) and
// the sound switch (stored as "soundOn", the same way), and the shop and no-ads buttons, which
// do nothing yet. Play begins when the player starts
// aiming; the screen manager then replaces the menu with the game screen.
//
// Both feedback switches (haptics and vibration) start off with the app; this screen is the
// only place that turns them on, so they always match the stored setting. The sound switch
// is applied here too, each time the menu shows.
//
// Scene fields: "screenType", "vibroButton", "shopButton", "adsButton" (UI buttons),
// "vibroImage" (the switch's picture), "vibroOnSprite", "vibroOffSprite" (sprites),
// "soundButton", "soundImage", "soundOnSprite", "soundOffSprite" (the sound switch, alike). The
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
    static constexpr const char* SOUND_ON_KEY = "soundOn";

    // The first press on this copy of the screen.
    Event<> OnGameStarted{"MenuScreen.OnGameStarted"};

    Handle<Button> vibroButton;
    Handle<Button> shopButton;
    Handle<Button> adsButton;
    Handle<UiImage> vibroImage;
    std::shared_ptr<Sprite> vibroOnSprite;
    std::shared_ptr<Sprite> vibroOffSprite;
    Handle<Button> soundButton;
    Handle<UiImage> soundImage;
    std::shared_ptr<Sprite> soundOnSprite;
    std::shared_ptr<Sprite> soundOffSprite;

    bool IsGameStarted() const { return isGameStarted_; }
    // Flips the stored setting and both switches; a switch to on plays a sample of each.
    void ToggleVibration();
    // Flips the stored sound setting and the game's sound; no analytics event.
    void ToggleSound();

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnPointerDown(const PointerEvent& event) override;

private:
    void SetSwitches(bool on);
    void ShowState(bool on);
    void ShowSoundState(bool on);

    bool isGameStarted_ = false;
};

} // namespace rv

#include "ui/MenuScreen.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "services/AnalyticsKeys.h"
#include "services/AnalyticsManager.h"

namespace rv {

namespace {

constexpr int SAMPLE_VIBRATION_MILLISECONDS = 1;

} // namespace

void MenuScreen::Load(FieldReader& reader) {
    BaseScreen::Load(reader);
    reader.Read("vibroButton", vibroButton);
    reader.Read("shopButton", shopButton);
    reader.Read("adsButton", adsButton);
    reader.Read("vibroImage", vibroImage);
    reader.Read("vibroOnSprite", vibroOnSprite);
    reader.Read("vibroOffSprite", vibroOffSprite);
    reader.Read("soundButton", soundButton);
    reader.Read("soundImage", soundImage);
    reader.Read("soundOnSprite", soundOnSprite);
    reader.Read("soundOffSprite", soundOffSprite);
}

void MenuScreen::OnStart() {
    bool on = GetEngine().Store().GetInt(VIBRO_ON_KEY, 1) != 0;
    // Only ever turned on here: the switches start off and the toggle turns them off.
    if (on) {
        SetSwitches(true);
    }
    ShowState(on);
    if (Button* button = vibroButton.Get()) {
        button->AddListener([this] { ToggleVibration(); });
    }
    bool soundOn = GetEngine().Store().GetInt(SOUND_ON_KEY, 1) != 0;
    GetEngine().audio.SetEnabled(soundOn);
    ShowSoundState(soundOn);
    if (Button* button = soundButton.Get()) {
        button->AddListener([this] { ToggleSound(); });
    }
    // Shop and no ads have no behaviour yet; a press on them is taken and does nothing.
    if (Button* button = shopButton.Get()) {
        button->AddListener([] {});
    }
    if (Button* button = adsButton.Get()) {
        button->AddListener([] {});
    }
}

void MenuScreen::OnPointerDown(const PointerEvent& /*event*/) {
    if (isGameStarted_) {
        return;
    }
    OnGameStarted.Raise();
    isGameStarted_ = true;
}

void MenuScreen::ToggleVibration() {
    Engine& engine = GetEngine();
    AnalyticsManager::LogEvent(engine, AnalyticsKeys::Message::SETTINGS_BUTTON_MESSAGE);
    KeyValueStore& store = engine.Store();
    // Written without a flush: it reaches the disk with the next save of the store.
    if (store.GetInt(VIBRO_ON_KEY, 1) != 0) {
        store.SetInt(VIBRO_ON_KEY, 0);
        SetSwitches(false);
        ShowState(false);
    } else {
        store.SetInt(VIBRO_ON_KEY, 1);
        SetSwitches(true);
        ShowState(true);
        engine.haptics.Selection();
        engine.vibration.Vibrate(SAMPLE_VIBRATION_MILLISECONDS);
    }
}

void MenuScreen::ToggleSound() {
    Engine& engine = GetEngine();
    // Like the vibration, it reaches the disk with the next save of the store.
    bool on = engine.Store().GetInt(SOUND_ON_KEY, 1) == 0;
    engine.Store().SetInt(SOUND_ON_KEY, on ? 1 : 0);
    engine.audio.SetEnabled(on);
    ShowSoundState(on);
}

void MenuScreen::SetSwitches(bool on) {
    GetEngine().haptics.SetEnabled(on);
    GetEngine().vibration.SetEnabled(on);
}

void MenuScreen::ShowState(bool on) {
    if (UiImage* image = vibroImage.Get()) {
        image->sprite = on ? vibroOnSprite : vibroOffSprite;
    }
}

void MenuScreen::ShowSoundState(bool on) {
    if (UiImage* image = soundImage.Get()) {
        image->sprite = on ? soundOnSprite : soundOffSprite;
    }
}

} // namespace rv

/*
 * Switches screens in answer to events from the level flow, the cue and the screens themselves,
 * nearly all of them through HideCurrentAndShow. OnCreate subscribes, works out which kind of
 * screen each template provides, opens the menu and copies the stages bar; OnDestroy undoes the
 * subscriptions and kills the pending end-screen delay. Between the two, OnUpdate polls what no
 * event here reports: the window's size and whether a rewarded video is available. Screens, bar
 * and scene objects are held through handles, so each use checks for null first.
 */
#include "ui/UiManager.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/TemplatePreview.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "play/Cue.h"
#include "services/AdvertisingManager.h"
#include "services/AnalyticsKeys.h"
#include "ui/AppearAnimation.h"
#include "ui/BaseScreen.h"
#include "ui/DeadScreen.h"
#include "ui/DebugScreen.h"
#include "ui/EndScreen.h"
#include "ui/RestartScreen.h"
#include "ui/RewardedOffer.h"
#include "ui/StagesBar.h"
#include "ui/TouchManager.h"

namespace rv {

namespace {

// Whether the template's root carries a screen component, from its authored description.
bool HasScreenRoot(const TemplateRef& screen, const TypeRegistry& registry) {
    // Works on the authored JSON alone, so Load can call it without copying the template into a
    // scene. A body without a components array counts as having no screen.
    const nlohmann::json& body = screen.Def()->body;
    auto components = body.find("components");
    if (components == body.end() || !components->is_array()) {
        return false;
    }
    for (const nlohmann::json& c : *components) {
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) {
            continue;
        }
        // A throwaway instance is made just for the cast, so every class derived from BaseScreen
        // counts without a list of names. An unregistered type gives null and is passed over.
        const TypeRegistry::ComponentType* t = registry.FindComponent(type->get<std::string>());
        if (t && dynamic_cast<BaseScreen*>(t->make().get())) {
            return true;
        }
    }
    return false;
}

} // namespace

void UiManager::Load(FieldReader& reader) {
    reader.Read("ipadReferenceResolution", ipadReferenceResolution);
    reader.Read("scaler", scaler);
    reader.Read("allScreenTemplates", allScreenTemplates);
    reader.Read("screenTransform", screenTransform);
    reader.Read("stageBarTransform", stageBarTransform);
    reader.Read("skipButton", skipButton);
    reader.Read("skipButtonImage", skipButtonImage);
    reader.Read("normalSkipButtonColor", normalSkipButtonColor);
    reader.Read("withoutAdsSkipButtonColor", withoutAdsSkipButtonColor);
    reader.Read("stagesBarTemplate", stagesBarTemplate);
    reader.ReadAtLeast("timeToShowEnd", timeToShowEnd, 0.0f);
    // The error is reported, yet a usable size is still put in place, so FitScaler never hands the
    // canvas a side of 0 or less.
    if (ipadReferenceResolution.x <= 0 || ipadReferenceResolution.y <= 0) {
        reader.Error("ipadReferenceResolution", "both sides must be above 0");
        ipadReferenceResolution = {720, 1120};
    }
    for (size_t i = 0; i < allScreenTemplates.size(); ++i) {
        const TemplateRef& screen = allScreenTemplates[i];
        // A body that has a "template" key is let through, because HasScreenRoot sees only the
        // components written in the body itself and none that come from elsewhere.
        if (screen && !screen.Def()->body.contains("template") &&
            !HasScreenRoot(screen, reader.Context().registry)) {
            reader.Error("allScreenTemplates[" + std::to_string(i) + "]",
                         "template '" + screen.Name() + "' has no screen component on its root");
        }
    }
}

BaseScreen* UiManager::CurrentScreen() const {
    return currentScreen_.Get();
}

StagesBar* UiManager::StageBar() const {
    return stageBar_.Get();
}

bool UiManager::IsTabletShaped(int widthPixels, int heightPixels) {
    if (widthPixels <= 0) {
        return false;
    }
    // Both sides become floats before the division. 1024 / 768 gives 1.33 and is tablet-shaped,
    // 960 / 540 gives 1.78 and is not; in integers both would be 1. A landscape window, such as
    // 540 / 960 = 0.56, passes the test too.
    return float(heightPixels) / float(widthPixels) <= TABLET_MAX_ASPECT;
}

ScreenType UiManager::TemplateType(const TemplateRef& screen) const {
    // The kind is known only to a live component, so a preview of the template is built, asked and
    // dropped on return. A template without a screen on its root yields None.
    TemplatePreview preview(GetScene(), screen);
    BaseScreen* root = preview.Root() ? preview.Root()->GetComponent<BaseScreen>() : nullptr;
    return root ? root->GetScreenType() : ScreenType::None;
}

void UiManager::OnCreate() {
    LevelManager::OnLevelEnded.Subscribe(this, &UiManager::LevelManagerOnLevelEnded);
    DeadScreen::OnRestart.Subscribe(this, &UiManager::DeadScreenOnRestart);
    DeadScreen::OnReborn.Subscribe(this, &UiManager::DeadScreenOnReborn);
    EndScreen::OnNextLevel.Subscribe(this, &UiManager::EndScreenOnNextLevel);
    Cue::OnGameStart.Subscribe(this, &UiManager::CueOnGameStart);
    RestartScreen::OnRestartNew.Subscribe(this, &UiManager::RestartScreenOnRestartNew);
    DebugScreen::OnSetLevel.Subscribe(this, &UiManager::DebugScreenOnSetLevel);
    DebugScreen::OnClose.Subscribe(this, &UiManager::DebugScreenOnClose);
    TouchManager::OnDebug.Subscribe(this, &UiManager::TouchManagerOnDebug);

    // templateTypes_ runs parallel to allScreenTemplates, index for index, and must be filled
    // before the first HideCurrentAndShow below; with an empty list no template would match and no
    // menu would appear.
    templateTypes_.clear();
    for (const TemplateRef& screen : allScreenTemplates) {
        templateTypes_.push_back(TemplateType(screen));
    }
    HideCurrentAndShow(ScreenType::Menu);
    Transform* barParent = stageBarTransform ? &stageBarTransform->transform : nullptr;
    GameObject* bar = GetScene().Copy(stagesBarTemplate, barParent);
    stageBar_ = bar ? bar->GetComponent<StagesBar>() : nullptr;
    // The authored resolution has to be saved before FitScaler runs, since that overwrites the
    // same canvas field and later needs this value for screens that are not tablet-shaped.
    if (Canvas* canvas = scaler.Get()) {
        authoredReferenceResolution_ = canvas->referenceResolution;
    }
    FitScaler();
}

void UiManager::OnStart() {
    SetSkipButtonShown(false);
    if (Button* button = skipButton.Get()) {
        button->AddListener([this] { Skip(); });
    }
}

void UiManager::OnUpdate() {
    FitScaler();
    UpdateSkipAvailability();
}

void UiManager::OnDestroy() {
    // The sequence started for a won level carries this object as its id, and its callback holds a
    // bare this pointer, so it must not outlive the manager.
    GetEngine().tweens.Kill(this);
    LevelManager::OnLevelEnded.Unsubscribe(this, &UiManager::LevelManagerOnLevelEnded);
    DeadScreen::OnRestart.Unsubscribe(this, &UiManager::DeadScreenOnRestart);
    DeadScreen::OnReborn.Unsubscribe(this, &UiManager::DeadScreenOnReborn);
    EndScreen::OnNextLevel.Unsubscribe(this, &UiManager::EndScreenOnNextLevel);
    Cue::OnGameStart.Unsubscribe(this, &UiManager::CueOnGameStart);
    RestartScreen::OnRestartNew.Unsubscribe(this, &UiManager::RestartScreenOnRestartNew);
    DebugScreen::OnSetLevel.Unsubscribe(this, &UiManager::DebugScreenOnSetLevel);
    DebugScreen::OnClose.Unsubscribe(this, &UiManager::DebugScreenOnClose);
    TouchManager::OnDebug.Unsubscribe(this, &UiManager::TouchManagerOnDebug);
}

void UiManager::HideCurrentAndShow(ScreenType type) {
    BaseScreen* current = currentScreen_.Get();
    // Returning here also leaves the trace without a line, so a repeated request for the same kind
    // goes unrecorded.
    if (current && current->GetScreenType() == type) {
        return;
    }
    if (current) {
        current->Hide();
    }
    BaseScreen* shown = nullptr;
    // The search stops at the first template of the kind, even if copying it fails; later ones of
    // that kind are not tried.
    for (size_t i = 0; i < allScreenTemplates.size() && i < templateTypes_.size(); ++i) {
        if (templateTypes_[i] != type) {
            continue;
        }
        Transform* parent = screenTransform ? &screenTransform->transform : nullptr;
        GameObject* copy = GetScene().Copy(allScreenTemplates[i], parent);
        shown = copy ? copy->GetComponent<BaseScreen>() : nullptr;
        break;
    }
    // The handle is set before Show, so code run by Show that asks for CurrentScreen gets the new
    // screen. With no match it becomes null, and the trace below says None.
    currentScreen_ = shown;
    if (shown) {
        shown->Show();
    }
    if (TraceSink* trace = GetEngine().Trace()) {
        trace->Write("screen", {{"name", ScreenTypeName(shown ? type : ScreenType::None)}});
    }
}

void UiManager::FitScaler() {
    const Screen& screen = GetEngine().screen;
    // The fitted sizes start at -1, so the first call goes through; after that the canvas is
    // touched only when a side changes.
    if (screen.width == fittedWidth_ && screen.height == fittedHeight_) {
        return;
    }
    fittedWidth_ = screen.width;
    fittedHeight_ = screen.height;
    // Checked again on every change of size, so a window turned from portrait to landscape
    // (or back) gets the layout that suits its shape.
    if (Canvas* canvas = scaler.Get()) {
        canvas->referenceResolution = IsTabletShaped(screen.width, screen.height)
                                          ? ipadReferenceResolution
                                          : authoredReferenceResolution_;
    }
}

void UiManager::SetSkipButtonShown(bool shown) {
    Button* button = skipButton.Get();
    if (button == nullptr) {
        return;
    }
    // The appear animation plays only on the step from hidden to shown; showing a visible button
    // again does not restart it.
    bool was = button->Object().ActiveSelf();
    button->Object().SetActive(shown);
    if (shown && !was) {
        if (AppearAnimation* appear = button->Object().GetComponent<AppearAnimation>()) {
            appear->Play();
        }
    }
}

void UiManager::UpdateSkipAvailability() {
    Button* button = skipButton.Get();
    if (button == nullptr) {
        return;
    }
    // No advertising manager counts as no video. The button and its colour change only when
    // availability flips, not on every frame.
    AdvertisingManager* ads = AdvertisingManager::Instance();
    bool available = ads && ads->IsRewardedAvailable();
    if (available && !button->enabled) {
        button->enabled = true;
        if (skipButtonImage) {
            skipButtonImage->color = normalSkipButtonColor;
        }
    } else if (!available && button->enabled) {
        button->enabled = false;
        if (skipButtonImage) {
            skipButtonImage->color = withoutAdsSkipButtonColor;
        }
    }
}

void UiManager::Skip() {
    // The callback may run after this manager is gone, so it keeps a handle in place of this.
    Handle<UiManager> self(this);
    OfferRewardedVideo(GetEngine(), AnalyticsKeys::Message::PLACEMENT_SKIP, [self] {
        if (OnSkip.HasListeners()) {
            OnSkip.Raise();
            // The handle is looked up after the listeners have run, because one of them may have
            // destroyed the manager.
            if (UiManager* manager = self.Get()) {
                manager->HideCurrentAndShow(ScreenType::Menu);
            }
        }
        if (UiManager* manager = self.Get()) {
            manager->SetSkipButtonShown(false);
        }
        return true;
    });
}

// A loss switches screens at once: failing on stage 3 or later gives the dead screen, on stage 1
// or 2, or with no level manager, the restart screen. A win waits timeToShowEnd first.
void UiManager::LevelManagerOnLevelEnded(bool completed) {
    SetSkipButtonShown(false);
    if (!completed) {
        LevelManager* manager = LevelManager::Instance();
        bool late = manager && manager->currentStageNumber > 2;
        HideCurrentAndShow(late ? ScreenType::Dead : ScreenType::Restart);
        return;
    }
    // On game time: the delay stands still while the game does.
    GetEngine()
        .tweens.NewSequence()
        .AppendInterval(timeToShowEnd)
        .AppendCallback([this] { HideCurrentAndShow(ScreenType::End); })
        .SetId(this)
        .SetTarget(Life());
}

void UiManager::ShowMenuAfterRestart() {
    HideCurrentAndShow(ScreenType::Menu);
    LevelManager* manager = LevelManager::Instance();
    // The skip button is offered only after a restart, and only once the last completed level
    // number is 3 or more.
    if (manager && manager->LastCompletedLevelNumber() > 2) {
        SetSkipButtonShown(true);
    }
}

void UiManager::DeadScreenOnRestart() {
    ShowMenuAfterRestart();
}

void UiManager::RestartScreenOnRestartNew() {
    ShowMenuAfterRestart();
}

// Goes straight back to play without the menu; the skip button stays hidden, as the lost level
// already hid it.
void UiManager::DeadScreenOnReborn() {
    HideCurrentAndShow(ScreenType::Game);
}

void UiManager::EndScreenOnNextLevel() {
    HideCurrentAndShow(ScreenType::Menu);
    SetSkipButtonShown(false);
}

void UiManager::CueOnGameStart() {
    HideCurrentAndShow(ScreenType::Game);
}

void UiManager::DebugScreenOnSetLevel(int /*levelNumber*/) {
    HideCurrentAndShow(ScreenType::Menu);
}

void UiManager::DebugScreenOnClose() {
    HideCurrentAndShow(ScreenType::Game);
}

void UiManager::TouchManagerOnDebug() {
    HideCurrentAndShow(ScreenType::Debug);
}

} // namespace rv

#pragma once
// Owns the screen-space UI: exactly one screen on display at a time, built from its template
// when asked for and destroyed when the next one is shown, and two pieces of HUD that live
// outside the screens: the stages bar, made once, and the skip button, which lets a player who
// keeps failing skip the level for a watched rewarded video. It follows the game-flow events
// and those of its own screens, and talks to the rest of the game only through events.
//
// Scene fields: "ipadReferenceResolution" (the scaler's reference on tablet-shaped screens,
// height / width at most 1.4; the test runs again whenever the window changes size),
// "scaler" (the UI's Canvas), "allScreenTemplates" (one per kind; the first of a kind wins),
// "screenTransform" (where screen copies go), "stageBarTransform" (where the bar goes),
// "skipButton", "skipButtonImage", "normalSkipButtonColor", "withoutAdsSkipButtonColor",
// "stagesBarTemplate", "timeToShowEnd" (game seconds between a won level and the end screen).
//
// Each switch of screen is written to the trace as {"kind":"screen","name":"Menu"}.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"
#include "ui/ScreenType.h"

#include <vector>

namespace rv {

class BaseScreen;
class Button;
class Canvas;
class StagesBar;
class UiImage;

class UiManager : public Component {
public:
    // Height over width at or below this is tablet-shaped.
    static constexpr float TABLET_MAX_ASPECT = 1.4f;

    // The skip video was watched to its reward.
    static inline Event<> OnSkip{"OnSkip"};

    Vec2 ipadReferenceResolution{720, 1120};
    Handle<Canvas> scaler;
    std::vector<TemplateRef> allScreenTemplates;
    Handle<GameObject> screenTransform;
    Handle<GameObject> stageBarTransform;
    Handle<Button> skipButton;
    Handle<UiImage> skipButtonImage;
    Rgba normalSkipButtonColor{1, 1, 1, 1};
    Rgba withoutAdsSkipButtonColor{0.6f, 0.6f, 0.6f, 1};
    TemplateRef stagesBarTemplate;
    float timeToShowEnd = 0;

    static bool IsTabletShaped(int widthPixels, int heightPixels);

    BaseScreen* CurrentScreen() const;
    StagesBar* StageBar() const;
    // Shows a screen of this kind in place of the current one; nothing is rebuilt when that
    // kind is on display already, and nothing is shown when no template provides it.
    void HideCurrentAndShow(ScreenType type);
    // Offers the skip video; a watched one raises OnSkip and shows the menu.
    void Skip();

    void LevelManagerOnLevelEnded(bool completed);
    void DeadScreenOnRestart();
    void DeadScreenOnReborn();
    void EndScreenOnNextLevel();
    void CueOnGameStart();
    void RestartScreenOnRestartNew();
    // For the debug screen: a level was set (back to the menu), the screen was closed (back
    // to play), the debug key was pressed (the debug screen).
    void DebugScreenOnSetLevel(int levelNumber);
    void DebugScreenOnClose();
    void TouchManagerOnDebug();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void ShowMenuAfterRestart();
    void SetSkipButtonShown(bool shown);
    void FitScaler();
    void UpdateSkipAvailability();
    ScreenType TemplateType(const TemplateRef& screen) const;

    Handle<StagesBar> stageBar_;
    Handle<BaseScreen> currentScreen_;
    std::vector<ScreenType> templateTypes_;
    Vec2 authoredReferenceResolution_{};
    int fittedWidth_ = -1;
    int fittedHeight_ = -1;
};

} // namespace rv

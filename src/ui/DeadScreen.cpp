/*
 * Runs the screen that offers to continue after a loss while a countdown moves towards a restart.
 * OnStart takes the first countdown step, schedules the late reveal of the restart button and
 * wires the buttons; OnUpdate then steps the countdown and keeps the continue buttons in line with
 * whether a rewarded video is available. The choice leaves through events: OnRestart from the
 * button or the countdown, OnReborn from the video's callback. Tweens carry this screen's id and
 * are killed in OnDestroy.
 */
#include "ui/DeadScreen.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTweens.h"
#include "services/AdvertisingManager.h"
#include "services/AnalyticsKeys.h"
#include "ui/RewardedOffer.h"

#include <cmath>
#include <string>

namespace rv {

void DeadScreen::Load(FieldReader& reader) {
    BaseScreen::Load(reader);
    reader.Read("restartButton", restartButton);
    reader.Read("restartText", restartText);
    reader.Read("continueButton", continueButton);
    reader.Read("continueButtonImage", continueButtonImage);
    reader.Read("normalContinueButtonColor", normalContinueButtonColor);
    reader.Read("withoutAdsContinueButtonColor", withoutAdsContinueButtonColor);
    reader.Read("continueCircleButton", continueCircleButton);
    reader.Read("percentText", percentText);
    reader.Read("timerText", timerText);
    reader.Read("timerImage", timerImage);
    reader.Read("tickSound", tickSound);
}

void DeadScreen::OnStart() {
    Engine& engine = GetEngine();
    // The countdown's first step runs at once, the rest one per frame.
    secondsLeft_ = timerTime;
    timerRunning_ = true;
    // Remembered so that an OnUpdate in this same frame does not subtract the same frame time
    // twice.
    firstStepFrame_ = engine.clock.FrameCount();
    timerRunning_ = TimerStep();

    // Without a level manager the label keeps the text it was authored with.
    if (LevelManager* manager = LevelManager::Instance(); manager && percentText) {
        percentText->text = std::to_string(manager->CalcProgressPercent()) + "% COMPLETED";
    }

    engine.tweens.NewSequence()
        .AppendInterval(RESTART_REVEAL_SECONDS)
        .AppendCallback([this] {
            if (restartButton) {
                restartButton->Object().SetActive(true);
            }
            if (Text* text = restartText.Get()) {
                // This fade has no target of its own, unlike the sequence around it, and relies on
                // the kill in OnDestroy.
                TweenAlpha(GetEngine().tweens, *text, RESTART_TEXT_ALPHA, RESTART_TEXT_FADE_SECONDS)
                    .SetId(this);
            }
        })
        .SetId(this)
        .SetTarget(Life());

    if (Button* button = restartButton.Get()) {
        button->AddListener([this] { Restart(); });
    }
    for (Button* button : {continueButton.Get(), continueCircleButton.Get()}) {
        if (button) {
            button->AddListener([this] { Continue(); });
        }
    }
    UpdateContinueAvailability();
}

void DeadScreen::OnUpdate() {
    if (timerRunning_ && GetEngine().clock.FrameCount() != firstStepFrame_) {
        timerRunning_ = TimerStep();
    }
    // Running out restarts the level, which replaces this screen.
    if (IsAlive()) {
        UpdateContinueAvailability();
    }
}

void DeadScreen::OnDestroy() {
    timerRunning_ = false;
    GetEngine().tweens.Kill(this);
}

// Advances the countdown by one frame and returns whether it goes on; the caller stores the result
// in timerRunning_, so the restart is raised once by the timer.
bool DeadScreen::TimerStep() {
    // Tested before the subtraction, so the step that crosses the end is still drawn and the
    // restart comes one step later. For an end of 1, 1.01 passes, drops to 0.99 with a 0.02 second
    // frame, and the next step restarts. The negated form also ends the countdown on a value that
    // is not a number.
    if (!(secondsLeft_ >= TIMER_END_SECONDS)) {
        Restart();
        return false;
    }
    secondsLeft_ -= GetEngine().clock.DeltaTime();
    if (UiImage* ring = timerImage.Get()) {
        // The share of time left: 2 of 5 seconds fills 0.4. A total of zero would divide by zero,
        // so it gives an empty ring.
        ring->fillAmount = timerTime > 0 ? secondsLeft_ / timerTime : 0;
    }
    // Halves go to the even neighbour: 4.5 shows 4, 3.5 shows 4.
    int shown = int(std::nearbyint(secondsLeft_));
    if (Text* text = timerText.Get()) {
        text->text = std::to_string(shown);
    }
    // Ticks when the displayed number changes, not on every frame.
    if (shown != lastShownSecond_) {
        lastShownSecond_ = shown;
        tickSound.Play(GetEngine().audio);
    }
    return true;
}

void DeadScreen::Restart() {
    OnRestart.Raise();
}

void DeadScreen::Continue() {
    // The callback may run after this screen is destroyed, so it holds a handle it can test
    // instead of a bare pointer.
    Handle<DeadScreen> self(this);
    OfferRewardedVideo(GetEngine(), AnalyticsKeys::Message::PLACEMENT_REBORN, [self] {
        // A screen already replaced (a restart meanwhile) has nothing left to continue.
        if (!self) {
            return false;
        }
        OnReborn.Raise();
        return true;
    });
}

// Writes only when availability and the button's enabled state differ, so calling it every frame
// is cheap. If they already agree at the start, the image keeps its authored colour until the
// first change.
void DeadScreen::UpdateContinueAvailability() {
    AdvertisingManager* ads = AdvertisingManager::Instance();
    bool available = ads && ads->IsRewardedAvailable();
    Button* button = continueButton.Get();
    // Without the main button there is no state to compare with, so the circle button is left as
    // it is.
    if (button == nullptr) {
        return;
    }
    // The main button decides; the circle button follows it.
    if (available && !button->enabled) {
        button->enabled = true;
        if (continueCircleButton) {
            continueCircleButton->enabled = true;
        }
        if (continueButtonImage) {
            continueButtonImage->color = normalContinueButtonColor;
        }
    } else if (!available && button->enabled) {
        button->enabled = false;
        if (continueCircleButton) {
            continueCircleButton->enabled = false;
        }
        if (continueButtonImage) {
            continueButtonImage->color = withoutAdsContinueButtonColor;
        }
    }
}

} // namespace rv

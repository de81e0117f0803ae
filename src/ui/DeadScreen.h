#pragma once
// The screen after a loss from the third stage of a level on: a continue on the same stage for
// a watched rewarded video, against a five-second countdown drawn as a ring around the
// continue button, and, after a short pause, a restart of the level. The countdown runs on game
// time: it stands still while a video holds the time scale at 0.
//
// Scene fields: "screenType", "restartButton" (held inactive in the template; shown 1.6 s in),
// "restartText" (its label, authored transparent; faded in), "continueButton",
// "continueButtonImage", "normalContinueButtonColor", "withoutAdsContinueButtonColor",
// "continueCircleButton" (the button on the countdown circle), "percentText", "timerText",
// "timerImage" (a radially filled ring), "tickSound" ({"sound", "volume"}: each second of
// the countdown as its number changes).

#include "platform/audio/SoundCue.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "ui/BaseScreen.h"

namespace rv {

class Button;
class Text;
class UiImage;

class DeadScreen : public BaseScreen {
public:
    static constexpr float RESTART_REVEAL_SECONDS = 1.6f;
    static constexpr float RESTART_TEXT_ALPHA = 0.8f;
    static constexpr float RESTART_TEXT_FADE_SECONDS = 0.8f;
    // The countdown ends on the first frame that begins with less than this left.
    static constexpr float TIMER_END_SECONDS = 0.01f;

    // The restart button was pressed or the countdown ran out.
    static inline Event<> OnRestart{"OnRestart"};
    // The continue video was watched to its reward.
    static inline Event<> OnReborn{"OnReborn"};

    Handle<Button> restartButton;
    Handle<Text> restartText;
    Handle<Button> continueButton;
    Handle<UiImage> continueButtonImage;
    Rgba normalContinueButtonColor{1, 1, 1, 1};
    Rgba withoutAdsContinueButtonColor{0.6f, 0.6f, 0.6f, 1};
    Handle<Button> continueCircleButton;
    Handle<Text> percentText;
    Handle<Text> timerText;
    Handle<UiImage> timerImage;
    SoundCue tickSound;
    // The countdown's length; fixed, not authored.
    float timerTime = 5;

    float SecondsLeft() const { return secondsLeft_; }
    bool TimerRunning() const { return timerRunning_; }

    void Restart();
    // Asks for the continue video; a watched one raises OnReborn.
    void Continue();

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // One step of the countdown; false once it has ended.
    bool TimerStep();
    void UpdateContinueAvailability();

    float secondsLeft_ = 0;
    bool timerRunning_ = false;
    // The frame of the countdown's first step, which runs inside the first activation.
    long firstStepFrame_ = -1;
    // The number on the ring, so that each second ticks once.
    int lastShownSecond_ = -1;
};

} // namespace rv

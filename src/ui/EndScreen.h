#pragma once
// The screen after a won level: "LEVEL N COMPLETED", a flattering comparison with other
// players, and the way on to the next level.
//
// Scene fields: "screenType", "levelText", "beatText" (UI texts), "nextLevelButton",
// "nextLevelTextButton" (UI buttons with the same effect).

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "ui/BaseScreen.h"

namespace rv {

class Button;
class Text;

class EndScreen : public BaseScreen {
public:
    // The comparison is decoration: a number drawn from [MIN, MAX) per showing.
    static constexpr int BEAT_PERCENT_MIN = 70;
    static constexpr int BEAT_PERCENT_MAX = 95;

    static inline Event<> OnNextLevel{"OnNextLevel"};

    Handle<Text> levelText;
    Handle<Text> beatText;
    Handle<Button> nextLevelButton;
    Handle<Button> nextLevelTextButton;

    void NextLevel();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
};

} // namespace rv

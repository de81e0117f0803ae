#pragma once
// The screen after a loss on the first or second stage of a level: how far the attempt got,
// and a restart of the level. No continue is offered this early.
//
// Scene fields: "screenType", "restartButton", "restartText" (UI buttons with the same
// effect; the second is text-shaped), "percentText" (UI text).

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "ui/BaseScreen.h"

namespace rv {

class Button;
class Text;

class RestartScreen : public BaseScreen {
public:
    static inline Event<> OnRestartNew{"OnRestartNew"};

    Handle<Button> restartButton;
    Handle<Button> restartText;
    Handle<Text> percentText;

    void Restart();

    void Load(FieldReader& reader) override;
    void OnStart() override;
};

} // namespace rv

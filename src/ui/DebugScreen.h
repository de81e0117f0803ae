#pragma once
// The developers' screen (opened by the debug key, TouchManager): jump to any level, or wipe
// every stored value and start again from level 1.
//
// Scene fields: "screenType", "closeBtn", "setLevelBtn", "resetBtn" (UI buttons),
// "levelNomber" (the input field where the level to play is typed).

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "ui/BaseScreen.h"

#include <optional>
#include <string_view>

namespace rv {

class Button;
class InputField;

class DebugScreen : public BaseScreen {
public:
    // The new number of completed levels: the level to play next, minus one.
    static inline Event<int> OnSetLevel{"OnSetLevel"};
    static inline Event<> OnClose{"OnClose"};

    Handle<Button> closeBtn;
    Handle<Button> setLevelBtn;
    Handle<Button> resetBtn;
    Handle<InputField> levelNomber;

    // A signed decimal 32-bit number with blanks around it allowed; nothing for anything
    // else, and for the one number whose predecessor does not fit (the lowest).
    static std::optional<int> ParseLevel(std::string_view text);

    void Close();
    void SetLevel();
    void Reset();

    void Load(FieldReader& reader) override;
    void OnStart() override;
};

} // namespace rv

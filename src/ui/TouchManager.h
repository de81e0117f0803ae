#pragma once
// The debug key: Q opens the debug screen (OnDebug, heard by the screen manager). On a
// desktop every player has a keyboard, and that screen wipes all progress in one click, so
// the key works only in a run started with --debug; otherwise Q does nothing.

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rv {

class TouchManager : public Component {
public:
    static constexpr const char* DEBUG_KEY = "q";

    static inline Event<> OnDebug{"OnDebug"};

    void OnUpdate() override;
};

} // namespace rv

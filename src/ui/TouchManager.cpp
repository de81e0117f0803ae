/*
 * Raises OnDebug when the debug key goes down, and does nothing unless debugKey is set.
 */
#include "ui/TouchManager.h"

#include "platform/Engine.h"

namespace rv {

void TouchManager::OnUpdate() {
    Engine& engine = GetEngine();
    if (!engine.developer.debugKey || !engine.input.GetKeyDown(DEBUG_KEY)) {
        return;
    }
    if (OnDebug.HasListeners()) {
        OnDebug.Raise();
    }
}

} // namespace rv

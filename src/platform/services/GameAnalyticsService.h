#pragma once
// The game-analytics service as the game calls it.

#include "platform/services/AnalyticsValue.h"

#include <string>

namespace rv {

class GameAnalyticsService {
public:
    virtual ~GameAnalyticsService() = default;
    // Later events are accepted once this has run.
    virtual void Initialize(const std::string& appId, const std::string& appSecret) = 0;
    // Each parameter keeps its type: a number stays a number, a text a text.
    virtual void CustomEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
    // The level just completed.
    virtual void LevelUp(int level) = 0;
};

} // namespace rv

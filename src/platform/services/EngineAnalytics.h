#pragma once
// The engine's own analytics as the game calls it.

#include "platform/services/AnalyticsValue.h"

#include <string>

namespace rv {

enum class AnalyticsResult { Ok, NotInitialized, TooManyRequests, InvalidData };

class EngineAnalytics {
public:
    virtual ~EngineAnalytics() = default;
    virtual AnalyticsResult CustomEvent(const std::string& name,
                                        const AnalyticsParameters& parameters) = 0;
};

} // namespace rv

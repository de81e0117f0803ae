#pragma once
// The engine's analytics, local: writes each custom event as a JSON line.

#include "platform/services/EngineAnalytics.h"
#include "platform/services/JsonLineSink.h"

#include <memory>

namespace rv {

class LocalEngineAnalytics : public EngineAnalytics {
public:
    explicit LocalEngineAnalytics(std::unique_ptr<JsonLineSink> sink) : sink_(std::move(sink)) {}

    AnalyticsResult CustomEvent(const std::string& name,
                                const AnalyticsParameters& parameters) override;

private:
    std::unique_ptr<JsonLineSink> sink_;
};

} // namespace rv

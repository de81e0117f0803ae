/*
 * Writes each event to the sink and answers Ok whatever it holds; sink_ must not be null.
 */
#include "platform/services/LocalEngineAnalytics.h"

namespace rv {

AnalyticsResult LocalEngineAnalytics::CustomEvent(const std::string& name,
                                                  const AnalyticsParameters& parameters) {
    sink_->Write({{"call", "customEvent"}, {"name", name}, {"parameters", ToJson(parameters)}});
    return AnalyticsResult::Ok;
}

} // namespace rv

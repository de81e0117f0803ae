/*
 * Records calls together with whether Initialize had run by then; sink_ must not be null.
 */
#include "platform/services/LocalGameAnalytics.h"

#include "platform/services/CredentialShape.h"

namespace rv {

void LocalGameAnalytics::Initialize(const std::string& appId, const std::string& appSecret) {
    // Set whatever the shape of the credentials, which only affects the record.
    initialized_ = true;
    sink_->Write({{"call", "initialize"},
                  {"appIdWellFormed", IsLowercaseHexId(appId)},
                  {"appSecretWellFormed", IsAlphanumericKey(appSecret, 32)}});
}

void LocalGameAnalytics::CustomEvent(const std::string& name,
                                     const AnalyticsParameters& parameters) {
    // An event sent before Initialize is still written, with accepted false, so an early call
    // shows in the log.
    sink_->Write({{"call", "customEvent"},
                  {"name", name},
                  {"parameters", ToJson(parameters)},
                  {"accepted", initialized_}});
}

void LocalGameAnalytics::LevelUp(int level) {
    sink_->Write({{"call", "levelUp"}, {"level", level}, {"accepted", initialized_}});
}

} // namespace rv

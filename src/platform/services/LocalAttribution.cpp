/*
 * Turns each attribution call into one record; the callback object's name is written as given, and
 * nothing here calls it.
 */
#include "platform/services/LocalAttribution.h"

#include "platform/services/CredentialShape.h"

namespace rv {

// sink_ is used without a null check in all three methods, so the constructor must be given a
// sink.
void LocalAttribution::SetDevKey(const std::string& devKey) {
    sink_->Write({{"call", "setDevKey"}, {"devKeyWellFormed", IsAlphanumericKey(devKey, 22)}});
}

void LocalAttribution::SetAppId(const std::string& appId) {
    sink_->Write({{"call", "setAppId"}, {"appIdWellFormed", IsPackageIdentifier(appId)}});
}

void LocalAttribution::Initialize(const std::string& devKey,
                                  const std::string& callbackObjectName) {
    sink_->Write({{"call", "initialize"},
                  {"devKeyWellFormed", IsAlphanumericKey(devKey, 22)},
                  {"callbackObject", callbackObjectName}});
}

} // namespace rv

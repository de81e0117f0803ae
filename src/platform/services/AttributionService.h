#pragma once
// The attribution service as the game calls it. No game event goes to it.

#include <string>

namespace rv {

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void SetDevKey(const std::string& devKey) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // callbackObjectName names the scene object that receives the service's callbacks.
    virtual void Initialize(const std::string& devKey, const std::string& callbackObjectName) = 0;
};

} // namespace rv

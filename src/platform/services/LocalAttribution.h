#pragma once
// The attribution service, local: writes the calls it receives as JSON lines. The developer
// key and the application id are never written: only whether they were well formed.

#include "platform/services/AttributionService.h"
#include "platform/services/JsonLineSink.h"

#include <memory>

namespace rv {

class LocalAttribution : public AttributionService {
public:
    explicit LocalAttribution(std::unique_ptr<JsonLineSink> sink) : sink_(std::move(sink)) {}

    void SetDevKey(const std::string& devKey) override;
    void SetAppId(const std::string& appId) override;
    void Initialize(const std::string& devKey, const std::string& callbackObjectName) override;

private:
    std::unique_ptr<JsonLineSink> sink_;
};

} // namespace rv

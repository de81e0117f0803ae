#pragma once
// A game-analytics service that writes what it receives as JSON lines. Credentials are never
// written: only whether they were well formed.

#include "platform/services/GameAnalyticsService.h"
#include "platform/services/JsonLineSink.h"

#include <memory>

namespace rv {

class LocalGameAnalytics : public GameAnalyticsService {
public:
    explicit LocalGameAnalytics(std::unique_ptr<JsonLineSink> sink) : sink_(std::move(sink)) {}

    void Initialize(const std::string& appId, const std::string& appSecret) override;
    void CustomEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void LevelUp(int level) override;

    bool Initialized() const { return initialized_; }

private:
    std::unique_ptr<JsonLineSink> sink_;
    bool initialized_ = false;
};

} // namespace rv

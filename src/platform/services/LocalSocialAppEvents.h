#pragma once
// The social-network service's app events, local: writes what it receives as JSON lines and
// becomes ready on the frame after it is asked to initialise.

#include "platform/services/JsonLineSink.h"
#include "platform/services/SocialAppEvents.h"

#include <memory>
#include <vector>

namespace rv {

class LocalSocialAppEvents : public SocialAppEvents {
public:
    explicit LocalSocialAppEvents(std::unique_ptr<JsonLineSink> sink) : sink_(std::move(sink)) {}

    bool IsInitialized() const override { return initialized_; }
    void Initialize(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                     const AnalyticsParameters& parameters) override;
    void Update() override;

private:
    std::unique_ptr<JsonLineSink> sink_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void()>> pending_;
};

} // namespace rv

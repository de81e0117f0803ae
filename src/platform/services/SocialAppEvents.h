#pragma once
// The app events of the social-network service as the game calls them.

#include "platform/services/AnalyticsValue.h"

#include <functional>
#include <optional>
#include <string>

namespace rv {

class SocialAppEvents {
public:
    virtual ~SocialAppEvents() = default;
    virtual bool IsInitialized() const = 0;
    // onInitComplete runs on a later frame, once the service is ready.
    virtual void Initialize(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                             const AnalyticsParameters& parameters) = 0;
    // Delivers what has come due; the engine calls it once per frame.
    virtual void Update() {}
};

} // namespace rv

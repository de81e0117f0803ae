#pragma once
// Starts the analytics services when the game starts and sends each logged event to the
// game-analytics service, the social network's app events and the engine's analytics.
//
// Scene fields: none. The services' keys are build settings.

#include "platform/core/Component.h"
#include "services/CustomParameter.h"

#include <string>
#include <vector>

namespace rv {

class Engine;

class AnalyticsManager : public Component {
public:
    // Build settings (CMake cache variables), never logged nor written to the service records.
    static const char* const AppId;
    static const char* const AppSecret;
    static const char* const ATTRIBUTION_DEV_KEY;
    static const char* const PACKAGE_IDENTIFIER;

    // Sends one event to the services of engine (and to its trace, when the run is traced).
    // Before the social network is ready its events are dropped, not kept.
    static void LogEvent(Engine& engine, const std::string& message,
                         const std::vector<CustomParameter>& parameters = {});

    void OnCreate() override;

private:
    void InitSocialEvents();
    void InitAttribution();
};

} // namespace rv

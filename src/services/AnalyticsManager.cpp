/*
 * Starts the analytics services from the build's keys when the component is created, then passes
 * each logged event on to them. LogEvent is static and works on the engine it is given, so callers
 * need no instance of this component. It turns the parameters into two lists, one for the trace,
 * the social network and the engine's analytics, the other for the game-analytics service. Only
 * the social call depends on the service being initialised; the other two are made regardless.
 */
#include "services/AnalyticsManager.h"

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/CredentialShape.h"

// The keys come from the build (CMake cache variables), so none is written into the code.
#if !defined(ROLVANE_ANALYTICS_APP_ID) || !defined(ROLVANE_ANALYTICS_APP_SECRET) ||                \
    !defined(ROLVANE_ATTRIBUTION_DEV_KEY) || !defined(ROLVANE_PACKAGE_ID)
#error "the analytics build settings are missing; configure with CMake"
#endif

// These checks run at compile time and look at the shape alone, so a setting with a missing
// character stops the build before any service is started with it.
static_assert(rv::IsLowercaseHexId(ROLVANE_ANALYTICS_APP_ID),
              "ROLVANE_ANALYTICS_APP_ID: 36 lowercase hexadecimal characters in 8-4-4-4-12 groups");
static_assert(rv::IsAlphanumericKey(ROLVANE_ANALYTICS_APP_SECRET, 32),
              "ROLVANE_ANALYTICS_APP_SECRET: 32 letters and digits");
static_assert(rv::IsAlphanumericKey(ROLVANE_ATTRIBUTION_DEV_KEY, 22),
              "ROLVANE_ATTRIBUTION_DEV_KEY: 22 letters and digits");
static_assert(rv::IsPackageIdentifier(ROLVANE_PACKAGE_ID),
              "ROLVANE_PACKAGE_ID: a reverse-domain identifier such as org.example.game");

namespace rv {

const char* const AnalyticsManager::AppId = ROLVANE_ANALYTICS_APP_ID;
const char* const AnalyticsManager::AppSecret = ROLVANE_ANALYTICS_APP_SECRET;
const char* const AnalyticsManager::ATTRIBUTION_DEV_KEY = ROLVANE_ATTRIBUTION_DEV_KEY;
const char* const AnalyticsManager::PACKAGE_IDENTIFIER = ROLVANE_PACKAGE_ID;

void AnalyticsManager::OnCreate() {
    GetEngine().Analytics().GameAnalytics().Initialize(AppId, AppSecret);
    InitSocialEvents();
    InitAttribution();
}

void AnalyticsManager::InitSocialEvents() {
    SocialAppEvents& social = GetEngine().Analytics().Social();
    // Already true when the service was started earlier in the same run; it is then only activated
    // again, not initialised a second time.
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The service outlives the scene, so the callback holds it rather than this component.
    social.Initialize([&social] { social.ActivateApp(); });
}

void AnalyticsManager::InitAttribution() {
    AttributionService& attribution = GetEngine().Analytics().Attribution();
    attribution.SetDevKey(ATTRIBUTION_DEV_KEY);
    attribution.SetAppId(PACKAGE_IDENTIFIER);
    // The name of this scene object goes to the service as well, so renaming the object in the
    // scene changes what the service receives.
    attribution.Initialize(ATTRIBUTION_DEV_KEY, Object().name);
}

void AnalyticsManager::LogEvent(Engine& engine, const std::string& message,
                                const std::vector<CustomParameter>& parameters) {
    AnalyticsParameters map;
    AnalyticsParameters typed;
    for (const CustomParameter& p : parameters) {
        map.emplace_back(p.key, p.Value());
        // Tests whether a number is present, not its value, so 0 still goes out as a number and
        // not as an empty text.
        if (p.doubleValue) {
            typed.emplace_back(p.key, *p.doubleValue);
        } else {
            typed.emplace_back(p.key, p.stringValue);
        }
    }
    // Null when the run is not traced, and the JSON text is then not built at all.
    if (TraceSink* trace = engine.Trace()) {
        trace->Log(message, ToJson(map));
    }
    AnalyticsServices& services = engine.Analytics();
    if (services.Social().IsInitialized()) {
        services.Social().LogAppEvent(message, std::nullopt, map);
    }
    services.Engine().CustomEvent(message, map);
    services.GameAnalytics().CustomEvent(message, typed);
}

} // namespace rv

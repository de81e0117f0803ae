#pragma once
// The analytics services of one running game: game analytics, the social network's app
// events, the engine's own analytics and attribution. The engine owns them; the app gives it
// ones that write into the data folder, tests ones that keep their records in memory.

#include "platform/services/AttributionService.h"
#include "platform/services/EngineAnalytics.h"
#include "platform/services/GameAnalyticsService.h"
#include "platform/services/JsonLineSink.h"
#include "platform/services/SocialAppEvents.h"

#include <memory>
#include <string>

namespace rv {

// The records of in-memory services, for tests to read; owned by the services.
struct AnalyticsRecords {
    JsonLinesMemory* gameAnalytics = nullptr;
    JsonLinesMemory* social = nullptr;
    JsonLinesMemory* engine = nullptr;
    JsonLinesMemory* attribution = nullptr;
};

class AnalyticsServices {
public:
    static constexpr const char* GAME_ANALYTICS_FILE = "game-analytics.jsonl";
    static constexpr const char* SOCIAL_FILE = "social-events.jsonl";
    static constexpr const char* ENGINE_FILE = "engine-analytics.jsonl";
    static constexpr const char* ATTRIBUTION_FILE = "attribution.jsonl";

    AnalyticsServices(std::unique_ptr<GameAnalyticsService> gameAnalytics,
                      std::unique_ptr<SocialAppEvents> social,
                      std::unique_ptr<EngineAnalytics> engine,
                      std::unique_ptr<AttributionService> attribution);

    // Local services each appending to its own file in folder.
    static std::unique_ptr<AnalyticsServices> InFolder(const std::string& folder);
    // Local services keeping their records in memory; records, when given, points at them.
    static std::unique_ptr<AnalyticsServices> InMemory(AnalyticsRecords* records = nullptr);

    GameAnalyticsService& GameAnalytics() { return *gameAnalytics_; }
    SocialAppEvents& Social() { return *social_; }
    EngineAnalytics& Engine() { return *engine_; }
    AttributionService& Attribution() { return *attribution_; }

    // Once per frame: delivers the services' callbacks that have come due.
    void Update();

private:
    std::unique_ptr<GameAnalyticsService> gameAnalytics_;
    std::unique_ptr<SocialAppEvents> social_;
    std::unique_ptr<EngineAnalytics> engine_;
    std::unique_ptr<AttributionService> attribution_;
};

} // namespace rv

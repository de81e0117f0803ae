/*
 * Gathers four analytics services under one owner. The two factories build the same local services
 * and differ only in the sink given to each: a file of its own in a folder, or a record in memory.
 */
#include "platform/services/AnalyticsServices.h"

#include "platform/services/LocalAttribution.h"
#include "platform/services/LocalEngineAnalytics.h"
#include "platform/services/LocalGameAnalytics.h"
#include "platform/services/LocalSocialAppEvents.h"

namespace rv {

// Takes ownership of all four. None may be null, because the accessors and Update dereference them
// unchecked.
AnalyticsServices::AnalyticsServices(std::unique_ptr<GameAnalyticsService> gameAnalytics,
                                     std::unique_ptr<SocialAppEvents> social,
                                     std::unique_ptr<EngineAnalytics> engine,
                                     std::unique_ptr<AttributionService> attribution)
    : gameAnalytics_(std::move(gameAnalytics)), social_(std::move(social)),
      engine_(std::move(engine)), attribution_(std::move(attribution)) {}

std::unique_ptr<AnalyticsServices> AnalyticsServices::InFolder(const std::string& folder) {
    // Each call makes a separate sink, so no two services share a file.
    auto file = [&](const char* name) {
        return std::make_unique<JsonLinesFile>(folder + "/" + name);
    };
    return std::make_unique<AnalyticsServices>(
        std::make_unique<LocalGameAnalytics>(file(GAME_ANALYTICS_FILE)),
        std::make_unique<LocalSocialAppEvents>(file(SOCIAL_FILE)),
        std::make_unique<LocalEngineAnalytics>(file(ENGINE_FILE)),
        std::make_unique<LocalAttribution>(file(ATTRIBUTION_FILE)));
}

std::unique_ptr<AnalyticsServices> AnalyticsServices::InMemory(AnalyticsRecords* records) {
    auto gameAnalytics = std::make_unique<JsonLinesMemory>();
    auto social = std::make_unique<JsonLinesMemory>();
    auto engine = std::make_unique<JsonLinesMemory>();
    auto attribution = std::make_unique<JsonLinesMemory>();
    // The pointers must be taken before the moves below, which leave these unique_ptrs null. The
    // sinks themselves stay where they are, so the pointers hold for as long as the services keep
    // them.
    if (records) {
        *records = {gameAnalytics.get(), social.get(), engine.get(), attribution.get()};
    }
    return std::make_unique<AnalyticsServices>(
        std::make_unique<LocalGameAnalytics>(std::move(gameAnalytics)),
        std::make_unique<LocalSocialAppEvents>(std::move(social)),
        std::make_unique<LocalEngineAnalytics>(std::move(engine)),
        std::make_unique<LocalAttribution>(std::move(attribution)));
}

// Only the social service is advanced here; the other three get no per-frame call.
void AnalyticsServices::Update() {
    social_->Update();
}

} // namespace rv

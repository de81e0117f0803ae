/*
 * Wraps a rewarded video request in one callback that logs the try, runs the reward and logs the
 * finished show.
 */
#include "ui/RewardedOffer.h"

#include "services/AdvertisingManager.h"
#include "services/AnalyticsKeys.h"
#include "services/AnalyticsManager.h"

#include <string>

namespace rv {

void OfferRewardedVideo(Engine& engine, const char* placement, std::function<bool()> reward) {
    // Copied because the answer may come after the caller's text is gone; engine is held by
    // reference and must outlive the answer.
    std::string where = placement;
    auto answer = [&engine, where, reward = std::move(reward)](bool watched) {
        using Names = AnalyticsKeys::ParameterNames;
        using Keys = AnalyticsKeys::KeyNames;
        AnalyticsManager::LogEvent(engine, Names::REWARDED_START, {{Keys::PLACEMENT, where}});
        // The order matters: reward() runs only for a watched video.
        if (!watched || !reward()) {
            return;
        }
        AnalyticsManager::LogEvent(engine, Names::REWARDED_FINISHED, {{Keys::PLACEMENT, where}});
    };
    if (AdvertisingManager* ads = AdvertisingManager::Instance()) {
        ads->ShowRewardedVideo(answer);
    } else {
        answer(false);
    }
}

} // namespace rv

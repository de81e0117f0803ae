/*
 * Paces the ads with two counters, one of game seconds and one of level starts, which the
 * level-start handler compares with the scene's limits. The ad manager announces a show from
 * inside ShowInterstitial, so the handler here for that event runs before the call returns, and
 * the level-start handler then sets the state it wants. The counters run on when there is no ad
 * manager.
 */
#include "services/AdsChecker.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "services/AdvertisingManager.h"

namespace rv {

void AdsChecker::Load(FieldReader& reader) {
    reader.ReadAtLeast("minTimeInterstitialForStart", minTimeInterstitialForStart, 0.0f);
    reader.ReadAtLeast("minTimeBetweenAds", minTimeBetweenAds, 0.0f);
    reader.ReadAtLeast("minGameBetweenAds", minGameBetweenAds, 0);
    reader.ReadAtLeast("minLevelForBanner", minLevelForBanner, 0);
    reader.ReadAtLeast("minLevelsForInterstitial", minLevelsForInterstitial, 0);
}

void AdsChecker::OnCreate() {
    AdvertisingManager::OnAdsShow.Subscribe(this, &AdsChecker::AdvertisingManagerOnAdsShow);
    LevelManager::OnLevelStarted.Subscribe(this, &AdsChecker::LevelManagerOnLevelStarted);
    isStartTime_ = true;
    gameNumber_ = 0;
}

void AdsChecker::OnDestroy() {
    AdvertisingManager::OnAdsShow.Unsubscribe(this, &AdsChecker::AdvertisingManagerOnAdsShow);
    LevelManager::OnLevelStarted.Unsubscribe(this, &AdsChecker::LevelManagerOnLevelStarted);
}

int AdsChecker::LastCompletedLevelNumber() const {
    LevelManager* levels = LevelManager::Instance();
    return levels ? levels->LastCompletedLevelNumber() : 0;
}

void AdsChecker::OnStart() {
    AdvertisingManager* ads = AdvertisingManager::Instance();
    if (ads && LastCompletedLevelNumber() >= minLevelForBanner) {
        ads->ShowBanner();
    }
}

void AdsChecker::OnUpdate() {
    currentTime_ += GetEngine().clock.DeltaTime();
}

void AdsChecker::AdvertisingManagerOnAdsShow() {
    isStartTime_ = false;
    currentTime_ = 0;
}

void AdsChecker::LevelManagerOnLevelStarted(const std::vector<Handle<Level>>&, int) {
    AdvertisingManager* ads = AdvertisingManager::Instance();
    // Counts starts in start mode and below the level limit too, so the count may already have
    // reached minGameBetweenAds when start mode ends.
    ++gameNumber_;
    int completed = LastCompletedLevelNumber();
    if (completed >= minLevelsForInterstitial) {
        if (isStartTime_) {
            // With the default of 60, a level start at 50 seconds shows nothing and leaves the
            // time running, so one at 70 seconds tries.
            if (currentTime_ >= minTimeInterstitialForStart) {
                if (ads) {
                    ads->ShowInterstitial();
                }
                // Showing cleared start mode; only a rewarded video ends it for good.
                isStartTime_ = true;
                // Needed even though a show resets the time: an interstitial that is not ready
                // raises no event, and without this line every following level start would try
                // again.
                currentTime_ = 0;
            }
        } else if (currentTime_ >= minTimeBetweenAds && gameNumber_ >= minGameBetweenAds) {
            if (ads) {
                ads->ShowInterstitial();
            }
            currentTime_ = 0;
            gameNumber_ = 0;
        }
    }
    if (ads && completed >= minLevelForBanner) {
        ads->ShowBanner();
    }
}

} // namespace rv

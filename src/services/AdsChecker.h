#pragma once
// Decides when interstitials and the banner are shown: from the game time played, the level
// starts counted and the levels completed. It starts in start mode, where only time since the
// last try counts, and leaves it for good when the first rewarded video is shown; from then on
// an interstitial needs both time and level starts since the last try.
//
// Scene fields: minTimeInterstitialForStart, minTimeBetweenAds (seconds of game time),
// minGameBetweenAds (level starts), minLevelForBanner, minLevelsForInterstitial (completed
// levels).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rv {

class Level;

class AdsChecker : public Component {
public:
    float minTimeInterstitialForStart = 60;
    float minTimeBetweenAds = 45;
    int minGameBetweenAds = 2;
    int minLevelForBanner = 3;
    int minLevelsForInterstitial = 2;

    float CurrentTime() const { return currentTime_; }
    int GameNumber() const { return gameNumber_; }
    bool IsStartTime() const { return isStartTime_; }

    void AdvertisingManagerOnAdsShow();
    void LevelManagerOnLevelStarted(const std::vector<Handle<Level>>& stages, int levelNumber);

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    int LastCompletedLevelNumber() const;

    float currentTime_ = 0;
    int gameNumber_ = 0;
    bool isStartTime_ = true;
};

} // namespace rv

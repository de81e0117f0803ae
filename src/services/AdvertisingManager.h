#pragma once
// The one component that talks to the ad mediation service: it starts the service, shows
// interstitials and the banner when the ad pacer asks, and turns the service's rewarded-video
// events into one yes-or-no answer per request, delivered on the first frame after the
// verdict. While a rewarded video shows, the game's time scale is 0.
//
// Scene fields: none. The app key is a build setting.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/services/AdMediationService.h"

#include <functional>

namespace rv {

class AdvertisingManager : public Component {
public:
    // Raised whenever an interstitial or a rewarded video has been handed to the service.
    static inline Event<> OnAdsShow{"OnAdsShow"};

    // The game's key at the ad mediation service (a CMake cache variable), never logged.
    static const char* const APP_KEY;
    // The service's names of the ad units the game uses.
    static constexpr const char* REWARDED_VIDEO_AD_UNIT = "rewardedVideo";
    static constexpr const char* BANNER_AD_UNIT = "banner";
    static constexpr const char* INTERSTITIAL_AD_UNIT = "interstitial";
    // How long a closed video waits for a late reward before it answers no (unscaled time).
    static constexpr float CLOSED_VERDICT_SECONDS = 0.1f;

    // Set on creation; null before and once it is gone.
    static AdvertisingManager* Instance() { return instance_.Get(); }

    // Whether a rewarded video is ready to show, asked of the service each time.
    bool IsRewardedAvailable() const;
    // callback(true) once the video was watched to its reward, callback(false) otherwise; at
    // once when no video is ready. Called exactly once per request.
    void ShowRewardedVideo(std::function<void(bool)> callback);
    void ShowInterstitial();
    void ShowBanner();

    void Ads_OnRewardedVideoRewarded(const AdPlacement& placement);
    void Ads_OnRewardedVideoShowFailed(const AdError& error);
    void Ads_OnRewardedVideoClosed();
    void Ads_OnBannerLoaded();

    void OnCreate() override;
    void OnUpdate() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;

private:
    void SetVerdict(bool success);

    static inline Handle<AdvertisingManager> instance_;

    std::function<void(bool)> rewardedCallback_;
    bool isNeedShowBanner_ = false;
    bool isRewardCallbackAvailable_ = false;
    bool isSuccesses_ = false;
    bool isFirstBannerLoad_ = true;
};

} // namespace rv

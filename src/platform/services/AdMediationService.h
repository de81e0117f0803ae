#pragma once
// The ad mediation service the game earns through: interstitials, rewarded videos and a
// banner. The game asks through the operations and hears back through the four events.
//
// Events reach the game on the main thread only: an implementation queues what happens and
// raises it from Update, which the engine calls once a frame; never from inside a call.

#include "platform/core/Event.h"

#include <string>

namespace rv {

// What a rewarded video paid out; the game does not read it.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

// Why a rewarded video could not be shown; the game does not read it.
struct AdError {
    int code = 0;
    std::string description;
};

enum class BannerSize { Standard };
enum class BannerPosition { Top, Bottom };

class AdMediationService {
public:
    virtual ~AdMediationService() = default;

    // Starts loading ads; rewarded videos then load and reload by themselves.
    virtual void Init(const std::string& appKey, const std::string& rewardedVideoAdUnit,
                      const std::string& bannerAdUnit, const std::string& interstitialAdUnit) = 0;
    // A diagnostic of the integration; nothing comes back.
    virtual void ValidateIntegration() = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    // Afterwards the rewarded, closed or show-failed events arrive.
    virtual void ShowRewardedVideo() = 0;

    // A banner-loaded event follows when one is ready, and again at every refresh.
    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    // An ad covers the game (it takes every press).
    virtual bool CardShowing() const { return false; }

    // True when the app goes to the background, false when it returns.
    virtual void OnApplicationPause(bool paused) = 0;

    // The rewarded and closed events may come in either order; the rewarded one at most
    // 0.1 s of real time after the closed one.
    Event<const AdPlacement&> OnRewardedVideoRewarded{"Ads.OnRewardedVideoRewarded"};
    Event<const AdError&> OnRewardedVideoShowFailed{"Ads.OnRewardedVideoShowFailed"};
    Event<> OnRewardedVideoClosed{"Ads.OnRewardedVideoClosed"};
    Event<> OnBannerLoaded{"Ads.OnBannerLoaded"};

    // The main-thread dispatch: advances the service by the unscaled frame time and raises
    // the events that have come due.
    virtual void Update(float unscaledSeconds) = 0;
};

} // namespace rv
